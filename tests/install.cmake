# cmake --install into a temporary prefix (label "install"): the program, a
# valid desktop entry, the icon and a manual page man reads without warnings.
if(TARGET zviewer)
  add_test(NAME install_into_a_prefix
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install_into_a_prefix PROPERTIES LABELS install TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
