# Read by cpack: the package holds only a program built without automation.
if(CPACK_KELU_AUTOMATION)
  message(FATAL_ERROR "the package of the installed program cannot be made from a build with "
    "KELU_AUTOMATION=ON (its program could be driven); configure a build without it")
endif()
