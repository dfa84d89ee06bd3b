# Turns Unicode's emoji-test.txt into the picker's catalogue: one C++ string of lines
# "<category digit>\t<emoji>\t<name>\t<1 when it has skin-tone variants, else 0>\n", in file order.
# Only fully-qualified emoji are kept; a skin-tone variant marks the entry it follows (the file
# lists variants right after their base) instead of becoming an entry. The Component group
# (bare modifiers and hair parts) is left out.
# Usage: cmake -DINPUT=emoji-test.txt -DOUTPUT=file.cpp -P unicode_emoji_catalogue.cmake

set(categories "Smileys & Emotion;People & Body;Animals & Nature;Food & Drink;Activities;Travel & Places;Objects;Symbols;Flags")
# Category digit of each group above: people are shown among the smileys.
set(category_digits "0;0;1;2;3;4;5;6;7")

file(STRINGS "${INPUT}" lines ENCODING UTF-8 REGEX "^# group: |; fully-qualified ")
set(body "")
set(pending "")
set(pending_tones 0)
set(digit "")
foreach(line IN LISTS lines)
  if(line MATCHES "^# group: (.+)$")
    list(FIND categories "${CMAKE_MATCH_1}" index)
    if(index EQUAL -1)
      set(digit "")
    else()
      list(GET category_digits ${index} digit)
    endif()
    continue()
  endif()
  if(digit STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([0-9A-F ]+[0-9A-F]) +; fully-qualified +# ([^ ]+) E[0-9.]+ (.+)$")
    continue()
  endif()
  set(emoji "${CMAKE_MATCH_2}")
  set(name "${CMAKE_MATCH_3}")
  if(CMAKE_MATCH_1 MATCHES "1F3F[B-F]")
    set(pending_tones 1)
    continue()
  endif()
  if(NOT pending STREQUAL "")
    string(APPEND body "    \"${pending}\\t${pending_tones}\\n\"\n")
  endif()
  string(REPLACE "\\" "\\\\" name "${name}")
  string(REPLACE "\"" "\\\"" name "${name}")
  set(pending "${digit}\\t${emoji}\\t${name}")
  set(pending_tones 0)
endforeach()
if(NOT pending STREQUAL "")
  string(APPEND body "    \"${pending}\\t${pending_tones}\\n\"\n")
endif()

file(WRITE "${OUTPUT}.tmp" "// Generated from emoji-test.txt by unicode_emoji_catalogue.cmake; do not edit.\n"
  "namespace belmiq {\n"
  "extern const char kUnicodeEmojiCatalogueText[];\n"
  "const char kUnicodeEmojiCatalogueText[] =\n${body};\n"
  "} // namespace belmiq\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
