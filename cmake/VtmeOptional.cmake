# Parts that need packages beyond the editor's own build dependencies (the
# <!nocheck> ones of debian/control) leave themselves out when those are missing,
# with one message naming the packages, and never fail the configure.

# vtme_missing_x11(<var> <part>...) sets <var> to the Debian packages that bring
# the X11 parts asked for (X11, Xtst, Xi, Xdamage) and were not found, as one
# string ("libxtst-dev, libxdamage-dev"); empty when every part is there.
function(vtme_missing_x11 var)
    find_package(X11 QUIET)
    set(package_X11 libx11-dev)
    set(package_Xtst libxtst-dev)
    set(package_Xi libxi-dev)
    set(package_Xdamage libxdamage-dev)
    set(missing "")
    foreach(part ${ARGN})
        if(NOT DEFINED package_${part})
            message(FATAL_ERROR "vtme_missing_x11: no package known for X11 part '${part}'")
        endif()
        if(part STREQUAL "X11")
            # X11_FOUND needs only X.h, which x11proto-dev brings without Xlib.h.
            set(found FALSE)
            if(X11_FOUND AND X11_Xlib_INCLUDE_PATH)
                set(found TRUE)
            endif()
        else()
            set(found ${X11_${part}_FOUND})
        endif()
        if(NOT found)
            list(APPEND missing ${package_${part}})
        endif()
    endforeach()
    list(JOIN missing ", " text)
    set(${var} "${text}" PARENT_SCOPE)
endfunction()
