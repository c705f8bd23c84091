// Property lists in their XML form (<plist><dict>...</dict></plist>), read into
// engine containers:
//   <dict>     -> Dictionary (keys in document order; a repeated key keeps its
//                 first place and takes the last value)
//   <array>    -> Array
//   <string>   -> String (entities replaced, whitespace kept)
//   <integer>  -> LongLong
//   <real>     -> Double
//   <true/>, <false/> -> Bool
//   <data>     -> String holding the base64 text with its whitespace removed
//   <date>     -> String holding the date text as written
// A document that is not well-formed, or whose structure is not a property
// list (a value without a key in a dict, an unknown element, a number that does
// not parse, no root value), gives nullptr and one log line
// ("PropertyList: <path>: line N: <reason>").
//
// The readers return autoreleased objects (the caller retains what it keeps)
// and may be called from any thread; the values are not shared between threads
// unless the caller shares them.
#pragma once

#include <cstddef>
#include <string>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"

namespace engine {

namespace PropertyList {

// The root value of the file at path (as given), or nullptr.
Object* readFile(const std::string& path);
// The root value of a document in memory, or nullptr.
Object* readBuffer(const char* data, std::size_t length);
inline Object* readBuffer(const std::string& text) { return readBuffer(text.data(), text.size()); }

// The root dictionary of the file, or nullptr when the file does not parse or
// its root is not a dictionary (logged).
Dictionary* dictionaryFromFile(const std::string& path);

// Typed reads of one value of a dictionary, for property lists whose writers
// are loose about types: numbers may come as integer, real, bool or string.
// The fallback is returned when the key is absent or the value has no number.
double numberForKey(const Dictionary* dict, const std::string& key, double fallback = 0);
// Strings as they are; numbers as decimal text; the fallback when absent or a
// container.
std::string stringForKey(const Dictionary* dict, const std::string& key, const std::string& fallback = "");

}  // namespace PropertyList

}  // namespace engine
