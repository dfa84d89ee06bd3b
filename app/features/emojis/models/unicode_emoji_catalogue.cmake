# Turns Unicode's emoji-test.txt into the picker's catalogue: one C++ string of lines
# "<category digit>\t<emoji>\t<name>\t<subgroup words>\t<skin-tone variants>\n", in file order.
# Only fully-qualified emoji are kept. The file lists skin-tone variants right after their base:
# the five that carry one tone (light to dark) become the base's variants, separated by spaces;
# mixed tones are left out, and a base without all five keeps none. The Component group (bare
# modifiers and hair parts) is left out.
# Usage: cmake -DINPUT=emoji-test.txt -DOUTPUT=file.cpp -P unicode_emoji_catalogue.cmake

set(categories "Smileys & Emotion;People & Body;Animals & Nature;Food & Drink;Activities;Travel & Places;Objects;Symbols;Flags")
# Category digit of each group above: people are shown among the smileys.
set(category_digits "0;0;1;2;3;4;5;6;7")

macro(flush_pending)
  if(NOT pending STREQUAL "")
    list(LENGTH pending_tones tone_count)
    set(variants "")
    if(tone_count EQUAL 5)
      list(JOIN pending_tones " " variants)
    endif()
    string(APPEND body "    \"${pending}\\t${variants}\\n\"\n")
  endif()
endmacro()

file(STRINGS "${INPUT}" lines ENCODING UTF-8 REGEX "^# (sub)?group: |; fully-qualified ")
set(body "")
set(pending "")
set(pending_tones "")
set(keywords "")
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
  if(line MATCHES "^# subgroup: (.+)$")
    string(REPLACE "-" " " keywords "${CMAKE_MATCH_1}")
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
  string(REGEX MATCHALL "1F3F[B-F]" tones "${CMAKE_MATCH_1}")
  if(tones)
    list(REMOVE_DUPLICATES tones)
    list(LENGTH tones distinct)
    if(distinct EQUAL 1)
      list(APPEND pending_tones "${emoji}")
    endif()
    continue()
  endif()
  flush_pending()
  string(REPLACE "\\" "\\\\" name "${name}")
  string(REPLACE "\"" "\\\"" name "${name}")
  set(pending "${digit}\\t${emoji}\\t${name}\\t${keywords}")
  set(pending_tones "")
endforeach()
flush_pending()

file(WRITE "${OUTPUT}.tmp" "// Generated from emoji-test.txt by unicode_emoji_catalogue.cmake; do not edit.\n"
  "namespace belmiq {\n"
  "extern const char kUnicodeEmojiCatalogueText[];\n"
  "const char kUnicodeEmojiCatalogueText[] =\n${body};\n"
  "} // namespace belmiq\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
