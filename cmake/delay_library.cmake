# Run as a script (cmake -P) by qm_delay_load_system_dlls: makes DELAY_LIBRARY, the delay-load
# import library of the DLL that IMPORT_LIBRARY, an import library of the toolchain, imports from.
# Only functions can be delay-loaded: an exported variable has no code to go through the loader,
# so the variables are left out, and a program that used one would fail to link.
foreach(variable IN ITEMS NM DLLTOOL IMPORT_LIBRARY DELAY_LIBRARY)
  if(NOT ${variable})
    message(FATAL_ERROR "delay_library.cmake needs -D${variable}=...")
  endif()
endforeach()

# The tools run in the library's folder and are given names relative to it: dlltool names the
# library's members and symbols after the path it is given, and leaves its temporary files where
# it runs.
get_filename_component(folder "${DELAY_LIBRARY}" DIRECTORY)
get_filename_component(library_name "${DELAY_LIBRARY}" NAME)
file(MAKE_DIRECTORY "${folder}")

function(run output)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${folder}"
                  OUTPUT_VARIABLE text RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${errors}")
  endif()
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

# The DLL's own name, as the import library records it (COMCTL32.dll).
run(dll_name "${DLLTOOL}" --identify "${IMPORT_LIBRARY}")
string(STRIP "${dll_name}" dll_name)

# Each function has a member with its code thunk (T name) beside its import slot (I __imp_name);
# a variable has the slot only. So the thunks name the functions.
run(symbols "${NM}" "${IMPORT_LIBRARY}")
string(REGEX MATCHALL "[ \t]T [A-Za-z0-9_@?$]+" exported "${symbols}")
list(TRANSFORM exported REPLACE "^[ \t]T " "")
list(REMOVE_DUPLICATES exported)
list(LENGTH exported count)
if(count EQUAL 0)
  message(FATAL_ERROR "${IMPORT_LIBRARY} imports no function")
endif()

list(JOIN exported "\n" lines)
file(WRITE "${DELAY_LIBRARY}.def" "LIBRARY \"${dll_name}\"\nEXPORTS\n${lines}\n")
file(REMOVE "${DELAY_LIBRARY}")
run(ignored "${DLLTOOL}" --input-def "${library_name}.def" --output-delaylib "${library_name}")
