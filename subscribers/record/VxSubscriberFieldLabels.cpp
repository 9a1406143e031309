// The subscriber screen's field labels (see VxSubscriberFieldLabels.h).
#include "subscribers/record/VxSubscriberFieldLabels.h"

#include <stdexcept>

namespace {

// Looks a column up in the label table by exact, case-sensitive match and builds the screen's and
// messages' wording from the entry. A null result splits the callers: labels and captions throw,
// while message names fall back to the column itself.
const TSubscriberFieldLabel* Find(std::string_view column)
{
    for (const TSubscriberFieldLabel& field : kSubscriberFieldLabels)
        if (column == field.Column) return &field;
    return nullptr;
}

}  // namespace

std::string SubscriberFieldLabel(std::string_view column)
{
    const TSubscriberFieldLabel* field = Find(column);
    if (!field) throw std::out_of_range("The subscriber screen has no label for " + std::string(column));
    return field->Label;
}

std::string SubscriberFieldCaption(std::string_view column)
{
    // An unknown column throws from SubscriberFieldLabel before the colon is added.
    return SubscriberFieldLabel(column) + ":";
}

std::string SubscriberFieldName(std::string_view column)
{
    const TSubscriberFieldLabel* field = Find(column);
    if (!field) return std::string(column);
    return field->Group ? std::string(field->Group) + " " + field->Label : std::string(field->Label);
}
