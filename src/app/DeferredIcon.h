// An icon whose images are made when it is first drawn or measured, not
// when it is created: for icons a widget holds but seldom shows.
#pragma once

#include <QIcon>
#include <functional>

// `make` gives the real icon; it runs at most once per icon.
QIcon DeferredIcon(std::function<QIcon()> make);
