# The Debian package of the installed program (cpack -G DEB in the build folder). Besides the
# shared libraries that the program links (found by dpkg-shlibdeps), it depends on the files the
# program reads at run time: Debian's pci.ids gives /usr/share/misc/pci.ids, from which the GPU
# list names the graphics adapters.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelu-ai)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kelu AI node: runs AI jobs of the network as Docker containers")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kelu AI <packages@kelu-ai.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pci.ids")
# The installed program can never be driven: cpack refuses a build made with KELU_AUTOMATION
# (the builds that the tests drive), whose program would accept --automation.
set(CPACK_KELU_AUTOMATION ${KELU_AUTOMATION})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_without_automation.cmake)
include(CPack)
