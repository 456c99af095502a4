# cmake -DTEMPLATE=<template> -DDATABASE=<database> -P CopyDefaultDatabase.cmake
# Copies the default database template to DATABASE when there is nothing there. A database that is
# there, whatever its age or content, is left exactly as it is.
if(EXISTS "${DATABASE}" OR IS_SYMLINK "${DATABASE}")
    return()
endif()
# Copied beside it first and then renamed, so that an interrupted build leaves no half database.
file(COPY_FILE "${TEMPLATE}" "${DATABASE}.copying")
file(RENAME "${DATABASE}.copying" "${DATABASE}")
message(STATUS "Made ${DATABASE} from the empty default database")
