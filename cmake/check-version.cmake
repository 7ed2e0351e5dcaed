# Fails when a file that states the version disagrees with the project's version in the top
# CMakeLists.txt, the one place a release changes it.
#   cmake -DVERSION=<project version> -DROOT=<source root> -P check-version.cmake
foreach(stated web/package.json web/package-lock.json)
    file(READ ${ROOT}/${stated} json)
    string(JSON found GET "${json}" version)
    if(NOT found STREQUAL VERSION)
        message(FATAL_ERROR "${stated} says version ${found}, the project ${VERSION}")
    endif()
endforeach()

file(READ ${ROOT}/web/package-lock.json json)
string(JSON found GET "${json}" packages "" version)
if(NOT found STREQUAL VERSION)
    message(FATAL_ERROR "web/package-lock.json's own package says version ${found}, the project ${VERSION}")
endif()

# The newest release comes first in the AppStream metadata.
file(READ ${ROOT}/packaging/linux/com.bramblecote.quillmere.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" release "${metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "the AppStream metadata's newest release is ${CMAKE_MATCH_1}, the project ${VERSION}")
endif()
