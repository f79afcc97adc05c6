# The Debian package (cpack -G DEB in a build configured with -DCMAKE_INSTALL_PREFIX=/usr, as
# tools/package.sh does): vellumine_VERSION_ARCH.deb with what `cmake --install` puts in place.
# Its dependencies are the runtime libraries the programs link (found by dpkg-shlibdeps), Qt's
# platform plugins (loaded, not linked) and, recommended, xdg-utils for the mail and paint
# program hand-offs.
set(VELLUMINE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vellumine)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${VELLUMINE_DOC_DIR})
# A native package's changelog, compressed as Debian installs it.
add_custom_command(OUTPUT changelog.gz
                   COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > changelog.gz
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${VELLUMINE_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vellumine maintainers <maintainers@users.noreply.c-seed-6a7edbec.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns photographs into pen, pencil and pastel drawings")
# The long description, below the summary line; an empty line parts paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vellumine draws a JPEG or bitmap photograph as a pen, pencil or pastel sketch,
optionally on a paper texture, and saves it as JPEG, bitmap or metafile. The
window also offers freehand painting, an animated GIF of the drawing as it
grows, a batch converter and a real-scale viewer.

vellumine-convert and vellumine-batch convert single photographs and whole
folders without a display, for scripts and servers.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
