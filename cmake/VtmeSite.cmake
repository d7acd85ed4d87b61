# The makers' web site: its address is a build setting, and the name shown in the
# editor's hint, credit line and banner is the address's host unless given apart.
set(VTME_SITE_URL "https://www.wexal.example/" CACHE STRING "Address opened by the site button")
if(NOT VTME_SITE_NAME)
    string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://([^/:?#]+).*$" "\\1" VTME_SITE_NAME
                         "${VTME_SITE_URL}")
    if(VTME_SITE_NAME STREQUAL VTME_SITE_URL)
        message(FATAL_ERROR "VTME_SITE_URL '${VTME_SITE_URL}' has no host to show; "
                            "give one, or the name with -DVTME_SITE_NAME=...")
    endif()
endif()
