# The Debian package: `cpack -G DEB` in a release build (scripts/package does both) makes
# pictavo_<version>_<arch>.deb from the install rules: the application folder in /usr/lib/pictavo,
# the launchers in /usr/bin, the desktop files under /usr/share.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pictavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pictavo developers")
set(CPACK_PACKAGE_CONTACT "The Pictavo developers <developers@pictavo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn photos into slideshow videos")
set(CPACK_PACKAGE_DESCRIPTION
    "Pictavo makes videos of your photos: slideshows with gentle pan and\n\
zoom motions, smooth transitions from one photo to the next and your\n\
own music, saved as video files for DVD players, phones, tablets and\n\
computers, up to 4K.\n\
.\n\
The desktop program builds slideshows, edits photos with text and\n\
clip-art and previews transitions and whole slideshows; pictavo-make\n\
makes the same videos from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The application folder is installed as a folder, so its programs and plugins are stripped here
# rather than by CPack (which strips only installed targets).
set(CPACK_STRIP_FILES ON)
install(CODE "set(pictavo_strip \"${CMAKE_STRIP}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        set(app "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/pictavo")
        file(GLOB objects "${app}/*.so")
        foreach(object ${objects} "${app}/pictavo" "${app}/pictavo-make")
            execute_process(COMMAND "${pictavo_strip}" --strip-unneeded --remove-section=.comment
                                    --remove-section=.note "${object}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
]])
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pictavo.example.org")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins and modules the program loads at run time rather than links: Qt's image formats (WebP,
# TIFF, SVG icons) and the GStreamer elements Qt Multimedia plays the music through.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-image-formats-plugins, libqt6svg6, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-pulseaudio")

# Debian's documentation files: the copyright and a compressed changelog (of a native package:
# the version has no Debian revision).
set(PICTAVO_PACKAGE_DOC ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${PICTAVO_PACKAGE_DOC})
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/copyright ${PICTAVO_PACKAGE_DOC}/copyright
               COPYONLY)
string(TIMESTAMP PICTAVO_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${PICTAVO_PACKAGE_DOC}/changelog
     "pictavo (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${PICTAVO_PACKAGE_DATE}\n")
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
    execute_process(COMMAND ${GZIP_PROGRAM} -9 -n -f ${PICTAVO_PACKAGE_DOC}/changelog)
    install(FILES ${PICTAVO_PACKAGE_DOC}/copyright ${PICTAVO_PACKAGE_DOC}/changelog.gz
            DESTINATION share/doc/pictavo)
endif()

# Manual pages drawn from the programs' own --help, so they never fall behind the options.
find_program(HELP2MAN_PROGRAM help2man)
if(HELP2MAN_PROGRAM AND GZIP_PROGRAM AND NOT PICTAVO_SANITIZE)
    set(man_pages)
    foreach(program pictavo pictavo-make)
        if(program STREQUAL "pictavo")
            set(summary "turn photos into slideshow videos")
        else()
            set(summary "make the videos of a Pictavo project or of photo folders")
        endif()
        set(page ${PICTAVO_PACKAGE_DOC}/${program}.1.gz)
        add_custom_command(
            OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                    ${HELP2MAN_PROGRAM} --no-info --no-discard-stderr --section 1
                    --version-string ${PROJECT_VERSION} --name ${summary}
                    --output ${PICTAVO_PACKAGE_DOC}/${program}.1 $<TARGET_FILE:${program}>
            COMMAND ${GZIP_PROGRAM} -9 -n -f ${PICTAVO_PACKAGE_DOC}/${program}.1
            DEPENDS ${program}
            COMMENT "Writing the manual page of ${program}"
            VERBATIM)
        list(APPEND man_pages ${page})
    endforeach()
    add_custom_target(pictavo_man_pages ALL DEPENDS ${man_pages})
    install(FILES ${man_pages} DESTINATION share/man/man1)
endif()

include(CPack)
