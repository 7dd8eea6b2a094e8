#pragma once
// The rules Windows puts on a name it is to create, beyond its length: what a rename on
// Windows refuses before it asks for the move, and what its dry run predicts. Windows
// refuses some names outright and would quietly create others under another name; either
// way the entry would not end up with the name the plan shows, so both are refused here.
// Windows also compares names without regard to case, which FoldCase gives.

#include <string>
#include <string_view>

namespace plavun::translit {

enum class NameFault {
    None,
    RefusedCharacter,   // one of " < > : | ? * or a control character 0x01..0x1F
    TrailingSpaceOrDot, // Windows strips it and creates the name without it
    ReservedDevice,     // IsReservedDeviceName: CON, nul.txt, Com1.tar.gz ...
};

// What Windows would do wrong with `name` (one component, no separator) as a new
// name; NameFault::None when it takes it as it is. The first fault found in the order
// of the enumeration.
NameFault WindowsNameFault(std::string_view name);

// A short text for the fault, in the words of the dry run's notes ("" for None): English,
// marked for the message catalogue (core/Message.h), for a front end to translate.
std::string_view NameFaultText(NameFault fault);

// The name as Windows compares names: each character through ICU's simple case folding
// (one character for one, as Windows maps case: "ß" stays apart from "ss"), so two
// names Windows takes for one fold to the same bytes. Bytes that are not UTF-8 stay as
// they are.
std::string FoldCase(std::string_view name);

} // namespace plavun::translit
