// The program's own help viewer: shows the HTML help file at its contents
// or at the topic of a help context number.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QTextBrowser;

// The help file beside the executable, else the copy built into the program.
QString ResolveHelpFile(const QString& helpFile);
// Anchor of a topic in the help file; context 0 is the contents.
QString HelpAnchor(int context);

// Where a help window of `wanted` size goes: centred on `anchor` (the
// screen when it is not valid), no larger than `available` less `frame`
// on each side, and moved wholly inside it.
QRect HelpPlacement(const QSize& wanted, const QRect& anchor, const QRect& available, int frame);

class THelpViewer : public QWidget {
  Q_OBJECT
 public:
  explicit THelpViewer(QWidget* parent = nullptr);
  // Loads the file (once per name) and shows the topic.
  void ShowTopic(const QString& helpFile, int context);
  QString LoadedFile() const { return loaded_; }
  QTextBrowser* Browser() const { return browser_; }

 private:
  void PlaceOnScreen();
  QTextBrowser* browser_;
  QString loaded_;
};
