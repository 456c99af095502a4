# Writes FOLDER/check.ninja, which compiles every source of the build folder FOLDER on its own with
# the flags of its compile_commands.json, only to check it (-fsyntax-only). The sources that the
# build generates there (moc's output) are left out: none of the project's sources includes them.
# A source checked is marked under FOLDER/checked/ with the headers it read, so that a check run
# again looks only at what changed since. With EXCEPT, the sources whose objects that build folder
# holds are left out: it must be a folder of that form, where each of them has compiled on its own.
#   cmake -DFOLDER=<build folder> [-DEXCEPT=<build folder>] -P cmake/CheckIncludes.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${FOLDER}/compile_commands.json" commands)
set(compiled_elsewhere "")
if(EXCEPT)
    file(READ "${EXCEPT}/compile_commands.json" other)
    string(JSON other_count LENGTH "${other}")
    math(EXPR other_last "${other_count} - 1")
    foreach(i RANGE ${other_last})
        string(JSON entry GET "${other}" ${i})
        string(JSON source GET "${entry}" file)
        string(JSON folder GET "${entry}" directory)
        string(JSON compile GET "${entry}" command)
        string(REGEX MATCH " -o ([^ ]+)" object "${compile}")
        if(EXISTS "${folder}/${CMAKE_MATCH_1}")
            list(APPEND compiled_elsewhere "${source}")
        endif()
    endforeach()
endif()
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
string(CONCAT ninja "rule check\n"
    "  command = cd $folder && $compile -fsyntax-only -MD -MT $out -MF $out.d && touch $out\n"
    "  depfile = $out.d\n  deps = gcc\n  description = Checking $in\n")
set(checked 0)
foreach(i RANGE ${last})
    string(JSON entry GET "${commands}" ${i})
    string(JSON source GET "${entry}" file)
    cmake_path(IS_PREFIX FOLDER "${source}" NORMALIZE generated)
    if(generated OR source IN_LIST compiled_elsewhere)
        continue()
    endif()
    string(JSON folder GET "${entry}" directory)
    string(JSON compile GET "${entry}" command)
    # Marked by the object file's name, which tells apart one source compiled for two targets.
    string(REGEX MATCH " -o ([^ ]+)" object "${compile}")
    set(mark "checked/${CMAKE_MATCH_1}")
    # Ninja's own escapes: "$" in the commands, and "$", " " and ":" in the paths of a build line.
    string(REPLACE "$" "$$" compile "${compile}")
    string(REPLACE "$" "$$" folder "${folder}")
    string(REGEX REPLACE "([$ :])" "$\\1" source "${source}")
    string(REGEX REPLACE "([$ :])" "$\\1" mark "${mark}")
    string(APPEND ninja "build ${mark}: check ${source}\n  folder = ${folder}\n  compile = ${compile}\n")
    math(EXPR checked "${checked} + 1")
endforeach()
file(WRITE "${FOLDER}/check.ninja" "${ninja}")
message(STATUS "${checked} sources to check")
