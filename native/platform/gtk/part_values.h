#pragma once

// The parts of a long reply (reply_parts.h) as the engine's values, for the page to take.

#include <jsc/jsc.h>

#include <cstddef>

#include "gobject_ptr.h"
#include "reply_parts.h"

namespace qm::gtk {

// The records of part `index` of `parts` as an array built in `context`; null when a value's
// text is not valid JSON.
GObjectPtr<JSCValue> part_value(JSCContext* context, ReplyParts& parts, std::size_t index);

}  // namespace qm::gtk
