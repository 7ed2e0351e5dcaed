/*
 * Turns one part of a long reply into a JavaScript array of small record arrays. The exported
 * function walks the part's records in order and has each one built by a helper, which picks its
 * shape from the record's kind. A value whose text does not parse gives a null pointer, which ends
 * the whole part.
 */
#include "part_values.h"

namespace qm::gtk {

namespace {

// The record's first item, as the page reads it.
int record_kind(JsonStep::Kind kind) {
    switch (kind) {
        case JsonStep::Kind::OpenObject:
            return 0;
        case JsonStep::Kind::OpenArray:
            return 1;
        case JsonStep::Kind::Value:
            return 2;
        case JsonStep::Kind::Close:
            break;
    }
    return 3;
}

GObjectPtr<JSCValue> record_value(JSCContext* context, ReplyParts& parts,
                                  const ReplyRecord& record) {
    const int kind = record_kind(record.kind);
    // A closing record has no key, so the page gets just [3].
    if (record.kind == JsonStep::Kind::Close) {
        return GObjectPtr<JSCValue>::adopt(
            jsc_value_new_array(context, G_TYPE_INT, kind, G_TYPE_NONE));
    }
    const std::string key(record.key);
    if (record.kind != JsonStep::Kind::Value) {
        return GObjectPtr<JSCValue>::adopt(jsc_value_new_array(
            context, G_TYPE_INT, kind, G_TYPE_STRING, key.c_str(), G_TYPE_NONE));
    }
    auto value = GObjectPtr<JSCValue>::adopt(parts.with_c_string(
        record, [context](const char* json) { return jsc_value_new_from_json(context, json); }));
    // Only a failed parse ends here: the JSON text null still gives a value object.
    if (!value) {
        return {};
    }
    // A record with key "a" and text 5 becomes [2, "a", 5].
    return GObjectPtr<JSCValue>::adopt(jsc_value_new_array(context, G_TYPE_INT, kind, G_TYPE_STRING,
                                                           key.c_str(), JSC_TYPE_VALUE, value.get(),
                                                           G_TYPE_NONE));
}

}  // namespace

GObjectPtr<JSCValue> part_value(JSCContext* context, ReplyParts& parts, std::size_t index) {
    auto records = GObjectPtr<JSCValue>::adopt(jsc_value_new_array(context, G_TYPE_NONE));
    guint at = 0;
    for (const ReplyRecord& record : parts.part(index)) {
        GObjectPtr<JSCValue> next = record_value(context, parts, record);
        if (!next) {
            // The records built so far are released, so the caller gets a full part or null.
            return {};
        }
        jsc_value_object_set_property_at_index(records.get(), at++, next.get());
    }
    return records;
}

}  // namespace qm::gtk
