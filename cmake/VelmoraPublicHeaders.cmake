# velmora_stage_public_headers(<root> <source folder> <header>...): stages a library's public headers as
# links under <root>, each at its path relative to the source folder, so that code given <root> as include
# folder includes them by the same texts as the library itself and reaches nothing else of its tree (a
# public header that includes a private one fails to compile there). Run at configure time: the links of
# headers no longer listed go with the folder, which is made afresh.
function(velmora_stage_public_headers root source)
  file(REMOVE_RECURSE ${root})
  foreach(header IN LISTS ARGN)
    if(NOT EXISTS ${source}/${header})
      message(FATAL_ERROR "The public header ${header} is not in ${source}")
    endif()
    get_filename_component(folder ${root}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${source}/${header} ${root}/${header} SYMBOLIC)
  endforeach()
endfunction()
