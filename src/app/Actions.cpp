#include "Actions.h"

namespace {
constexpr const char* kNames[] = {
#define PAGORIN_ACTION_NAME(name) #name,
    PAGORIN_ACTIONS(PAGORIN_ACTION_NAME)
#undef PAGORIN_ACTION_NAME
};
static_assert(std::size(kNames) == kActionCount);
}  // namespace

const char* ActionName(TActionId id) { return kNames[static_cast<std::size_t>(id)]; }

std::optional<TActionId> ActionIdOf(std::string_view name) {
  for (std::size_t i = 0; i < kActionCount; ++i)
    if (name == kNames[i]) return static_cast<TActionId>(i);
  return std::nullopt;
}
