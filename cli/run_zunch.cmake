# Runs the zunch tool on the project's own texts, so that a new user sees each
# command at work. Called by the run-zunch target with ZUNCH and SOURCE_DIR.

function(step)
  # ARGN: the command lines of a pipeline, separated by "|".
  set(commands "")
  set(current "")
  foreach(arg IN LISTS ARGN)
    if(arg STREQUAL "|")
      list(APPEND commands COMMAND ${current})
      set(current "")
    else()
      list(APPEND current "${arg}")
    endif()
  endforeach()
  list(APPEND commands COMMAND ${current})
  string(REPLACE ";" " " shown "${ARGN}")
  string(REPLACE "${ZUNCH}" "zunch" shown "${shown}")
  message("\n$ ${shown}")
  execute_process(${commands} WORKING_DIRECTORY ${SOURCE_DIR}
                  RESULTS_VARIABLE codes ERROR_VARIABLE errors)
  if(errors)
    message("${errors}")
  endif()
  foreach(code IN LISTS codes)
    if(NOT code EQUAL 0 AND NOT code EQUAL 1)
      message(FATAL_ERROR "zunch failed (exit status ${code})")
    endif()
  endforeach()
endfunction()

step(${ZUNCH} version)
step(${ZUNCH} grep -n -o -i "zuns\\w*case\\w*" include/zunch.h)
step(${ZUNCH} grep -c "^ZUNCH_API" include/zunch.h)
step(${ZUNCH} replace -gm "^ZUNCH_API (\\w+)\\*? *(zun\\w+)\\(.*" "$2 -> $1" include/zunch.h
     | ${ZUNCH} grep "^zuns(Hash|Convert)")
step(${ZUNCH} hash --sj2 -s "zunch")
step(${ZUNCH} hash --mscs include/zunch.h README.md)
step(${ZUNCH} convert --to utf16be README.md | ${ZUNCH} convert --from utf16be --to utf8
     | ${ZUNCH} hash --mscs)
