# Cross build: the host tools are built natively in <build>/host before
# anything that runs them, and are known here under their usual target names.
include(ExternalProject)
set(_host_dir ${CMAKE_BINARY_DIR}/host)
ExternalProject_Add(host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/host
  BINARY_DIR ${_host_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${_host_dir}/embed_resources ${_host_dir}/sumibara_synth
    ${_host_dir}/make_dictionary)
foreach(_tool embed_resources sumibara_synth make_dictionary)
  add_executable(${_tool} IMPORTED GLOBAL)
  set_target_properties(${_tool} PROPERTIES IMPORTED_LOCATION ${_host_dir}/${_tool})
  add_dependencies(${_tool} host_tools)
endforeach()
