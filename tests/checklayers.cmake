# The layers as a build fact: what the files of each folder may include. A folder's row
# names the folders (or single headers) of this project and the Qt modules its files may
# include; anything else fails the check. Run by CTest with
#   -DROOT=<source folder> -DQT_INCLUDE_ROOT=<folder holding QtCore, QtGui, ...>

set(LAYER_FOLDERS
    platform/core
    platform/gui
    filters
    filters/gui
    model
    views
    app/shell
    app/document
    app/dataview
    app/sitemap
    app/project
    app/markers
    app/export
    app/options
    tools)

#         may include (project)                                            Qt modules
set(LAYER_platform/core          platform/core)
set(QT_platform/core             QtCore)
set(LAYER_platform/gui           platform/core platform/gui)
set(QT_platform/gui              QtCore QtGui QtWidgets QtPrintSupport)
# The filter engine: plain C++.
set(LAYER_filters                filters platform/core)
set(QT_filters                   )
set(LAYER_filters/gui            filters filters/gui platform/core platform/gui)
set(QT_filters/gui               QtCore QtGui QtWidgets)
# The model reaches the filter library only through its boundary header.
set(LAYER_model                  model platform/core filters/tracefx.h)
set(QT_model                     )
set(LAYER_views                  views model platform/core filters/tracefx.h)
set(QT_views                     QtCore QtGui QtNetwork)
# The application, one folder per window or job. The document includes no window: it
# reaches them through the functions of documentwindows.h, which the windows define; it
# includes the exports and the dialogs it runs. The windows include the document, the
# shell (application, main frame) includes them all, and the exports and the options
# include no other folder of the program.
set(APP_BELOW                    views model platform/core platform/gui filters/tracefx.h)
set(APP_QT                       QtCore QtGui QtWidgets QtPrintSupport)
set(LAYER_app/shell              app/shell app/document app/dataview app/sitemap app/project app/markers
                                 app/export app/options ${APP_BELOW})
set(LAYER_app/dataview           app/dataview app/document app/export app/shell/commandids.h
                                 app/shell/commandprompts.h ${APP_BELOW})
set(LAYER_app/sitemap            app/sitemap app/document app/export app/shell/commandids.h
                                 app/shell/commandprompts.h ${APP_BELOW})
set(LAYER_app/project            app/project app/document app/dataview/quarvisview.h ${APP_BELOW})
set(LAYER_app/markers            app/markers app/document ${APP_BELOW})
set(LAYER_app/document           app/document app/export app/markers/mrkdlg.h app/project/propdlg.h ${APP_BELOW})
set(LAYER_app/export             app/export ${APP_BELOW})
set(LAYER_app/options            app/options ${APP_BELOW})
foreach(folder shell dataview sitemap project markers document export options)
    set(QT_app/${folder} ${APP_QT})
endforeach()
set(LAYER_tools                  tools)
set(QT_tools                     QtCore QtGui)

cmake_policy(SET CMP0057 NEW)

if(NOT ROOT OR NOT QT_INCLUDE_ROOT)
    message(FATAL_ERROR "checklayers.cmake needs ROOT and QT_INCLUDE_ROOT")
endif()
file(GLOB qtModules RELATIVE "${QT_INCLUDE_ROOT}" "${QT_INCLUDE_ROOT}/Qt*")

# The project file a quoted include names, relative to ROOT: beside the including file,
# from the root, or (include paths of the targets) in one of the table's folders.
function(resolve_quoted name fromFolder out)
    if(EXISTS "${ROOT}/${fromFolder}/${name}" AND NOT IS_DIRECTORY "${ROOT}/${fromFolder}/${name}")
        file(RELATIVE_PATH rel "${ROOT}" "${ROOT}/${fromFolder}/${name}")
        set(${out} "${rel}" PARENT_SCOPE)
        return()
    endif()
    if(EXISTS "${ROOT}/${name}" AND NOT IS_DIRECTORY "${ROOT}/${name}")
        set(${out} "${name}" PARENT_SCOPE)
        return()
    endif()
    foreach(folder IN LISTS LAYER_FOLDERS)
        if(EXISTS "${ROOT}/${folder}/${name}")
            set(${out} "${folder}/${name}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

# The Qt module of an angle include: QtWidgets for <QWidget> or <QtWidgets/QWidget>;
# empty for a header that is not Qt's.
function(qt_module name out)
    set(${out} "" PARENT_SCOPE)
    if(name MATCHES "^(Qt[A-Za-z]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        return()
    endif()
    if(NOT name MATCHES "^Q")
        return()
    endif()
    foreach(module IN LISTS qtModules)
        if(EXISTS "${QT_INCLUDE_ROOT}/${module}/${name}")
            set(${out} "${module}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
endfunction()

set(bad "")
set(count 0)
foreach(folder IN LISTS LAYER_FOLDERS)
    file(GLOB files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
    foreach(path IN LISTS files)
        math(EXPR count "${count} + 1")
        file(RELATIVE_PATH file "${ROOT}" "${path}")
        list(JOIN LAYER_${folder} ", " mayInclude)
        list(JOIN QT_${folder} ", " mayUse)
        file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS includes)
            string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _ "${line}")
            set(name "${CMAKE_MATCH_1}")
            if(line MATCHES "\"")
                resolve_quoted("${name}" "${folder}" target)
                if(target STREQUAL "")
                    list(APPEND bad "${file}: \"${name}\" is no file of this project")
                    continue()
                endif()
                get_filename_component(targetFolder "${target}" DIRECTORY)
                if(NOT targetFolder IN_LIST LAYER_${folder} AND NOT target IN_LIST LAYER_${folder})
                    list(APPEND bad "${file}: ${target} (${folder} may include ${mayInclude})")
                endif()
            else()
                qt_module("${name}" module)
                if(NOT module STREQUAL "" AND NOT module IN_LIST QT_${folder})
                    if(QT_${folder})
                        list(APPEND bad "${file}: <${name}> of ${module} (${folder} may use ${mayUse})")
                    else()
                        list(APPEND bad "${file}: <${name}> of ${module} (${folder} uses no Qt)")
                    endif()
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

if(bad)
    list(JOIN bad "\n" text)
    message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()
message(STATUS "checked the includes of ${count} files")
