# Writes the year of this build into a header, touching it only when the year changes, so an
# incremental build re-compiles what shows it exactly then. Honours SOURCE_DATE_EPOCH.
string(TIMESTAMP year "%Y" UTC)
set(text "#pragma once\n\n// Written by the build: the year it ran.\n#define VESSMOR_BUILD_YEAR ${year}\n")
set(old "")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
