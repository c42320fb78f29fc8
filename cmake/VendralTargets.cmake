# One library per layer. A layer's sources are every .cpp/.h in its folder (and
# below), so adding a file never means editing a shared list.
#
# The layers are shared libraries: every test program links all of them, and static copies
# with debug information made each test program about 150 MB (over 9 GB for the suite).

set(VENDRAL_WARNINGS -Wall -Wextra -Wpedantic)

function(vendral_warnings target)
  target_compile_options(${target} PRIVATE ${VENDRAL_WARNINGS})
endfunction()

# vendral_layer(<name> DEPS <targets...>)
function(vendral_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} SHARED ${sources})
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    vendral_warnings(${name})
  else()
    # A layer with nothing compiled yet still carries its dependencies.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()
