# vtme_icon_sizes(<variable>): the application icon's installed sizes, as the one
# list of installed files (installed-files.txt beside this file) names them.
# The install rules and the art program (tools/art) both take them from here.
function(vtme_icon_sizes out)
    set(list ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/installed-files.txt)
    file(STRINGS ${list} lines REGEX "^share/icons/hicolor/[0-9]+x[0-9]+/apps/")
    set(sizes "")
    foreach(line ${lines})
        string(REGEX REPLACE "^share/icons/hicolor/([0-9]+)x[0-9]+/.*" "\\1" size "${line}")
        list(APPEND sizes ${size})
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
    set(${out} ${sizes} PARENT_SCOPE)
endfunction()
