# A package under packages/ is a static library once it has sources, and an
# interface target (headers only, or nothing yet) until then.
function(belmiq_add_package name sources)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/packages)
    target_link_libraries(${name} PUBLIC Qt6::Core)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/packages)
  endif()
endfunction()
