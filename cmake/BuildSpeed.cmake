# How the build stays quick on a small machine:
# - the program's libraries are shared, so that each is linked once and the many test and harness
#   programs link only their own objects against them;
# - each target compiles its sources in a few large units (CMake's unity builds), so that the Qt
#   and standard headers are read once a unit, not once a source file;
# - the headers that nearly every source includes are precompiled once for the whole build, in
#   three sets (without widgets, with widgets, with GoogleTest), and every target reuses one but a
#   program that marks its own (KELMO_OWN_HEADERS).

option(KELMO_SHARED_LIBS "Build the program's libraries as shared libraries" ON)
set(BUILD_SHARED_LIBS ${KELMO_SHARED_LIBS})

option(KELMO_UNITY_BUILD "Compile each target's sources in a few large units" ON)
if(KELMO_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 12)
endif()

# The harnesses that picture windows for a person to look at; the test run needs none of them.
option(KELMO_BUILD_HARNESSES "Build the programs that picture windows" ON)

option(KELMO_PRECOMPILED_HEADERS "Precompile the common Qt and standard headers" ON)

set(KELMO_PCH_STANDARD <algorithm> <array> <cmath> <functional> <limits> <map> <memory> <optional>
    <set> <string> <utility> <vector>)
set(KELMO_PCH_CORE <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo>
    <QHash> <QList> <QMap> <QObject> <QPair> <QPointer> <QRegularExpression> <QSet> <QString>
    <QStringList> <QVariant> <QSqlDatabase> <QSqlQuery>)
set(KELMO_PCH_WIDGETS <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QGroupBox>
    <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QListWidget> <QPainter> <QPlainTextEdit>
    <QPushButton> <QRadioButton> <QTabWidget> <QTreeWidget> <QVBoxLayout> <QWidget>)
set(KELMO_PCH_TESTS <gtest/gtest.h> <gmock/gmock.h>)

# The three targets that own the precompiled headers; every other target reuses one of them.
function(kelmo_add_pch_owner name)
    cmake_parse_arguments(P "" "" "LIBS;HEADERS" ${ARGN})
    set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// Owns the precompiled headers of the targets that reuse them.\n")
    endif()
    add_library(${name} STATIC ${source})
    target_link_libraries(${name} PRIVATE ${P_LIBS})
    target_precompile_headers(${name} PRIVATE ${P_HEADERS})
    set_property(GLOBAL PROPERTY ${name}_LIBS ${P_LIBS})
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

# Leaves the harnesses out where they are not wanted, and gives every C++ target defined in this
# folder and below the precompiled headers of its kind:
# tests and benchmarks the GoogleTest set, the model and the layers under it the set without
# widgets, the rest the set with widgets.
function(kelmo_use_precompiled_headers folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$"
           OR target MATCHES "^kelmo_pch_")
            continue()
        endif()
        # A program that links fewer libraries than a set's own (kelmo-page) keeps to its headers.
        get_target_property(own ${target} KELMO_OWN_HEADERS)
        if(own)
            continue()
        endif()
        if(NOT KELMO_BUILD_HARNESSES AND target MATCHES "(_harness|_screens)$")
            set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
        endif()
        file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${folder})
        if(where MATCHES "^(tests|bench)")
            set(owner kelmo_pch_tests)
        elseif(where MATCHES "^(src/platform|src/core|src/model|src/texts|db)$"
               OR where MATCHES "^src/model/")
            set(owner kelmo_pch_core)
        else()
            set(owner kelmo_pch_widgets)
        endif()
        # The compiler takes a precompiled header only where the Qt modules' macros are as they
        # were for it: a target links the Qt modules of the set it reuses.
        if(KELMO_PRECOMPILED_HEADERS)
            get_property(libs GLOBAL PROPERTY ${owner}_LIBS)
            target_link_libraries(${target} PRIVATE ${libs})
            target_precompile_headers(${target} REUSE_FROM ${owner})
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        kelmo_use_precompiled_headers(${subfolder})
    endforeach()
endfunction()
