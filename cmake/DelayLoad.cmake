# qm_delay_load_system_dlls(target dll...)
#
# A program started from a downloads folder must load no DLL that someone planted beside it.
# Windows maps its known DLLs (kernel32, ntdll, msvcrt) from the system folder whatever the search
# order; every other DLL that a program imports, and every DLL those import in turn, is looked
# for in the program's folder first, while the program starts and before any of its code can
# restrict the search. So the target imports only the known DLLs directly and loads each of the
# given DLLs on the first call into it, which comes after the search has been restricted to the
# system folder (dll_search.cpp, linked in here; it runs before the C runtime's start-up).
#
# The delay-load import library of a DLL is made from the toolchain's own import library:
# delay_library.cmake writes its functions into a module-definition file and gives that to
# dlltool. The libraries keep the names of the import libraries they replace and lie in a
# folder that the linker searches first, so every "-l<dll>" on the target's link line takes
# them: the target's own, those of the libraries it links and the compiler's default ones.
# The delay-load helper (__delayLoadHelper2) comes with the toolchain's runtime library.
set(QM_DELAY_LOAD_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/delay_library.cmake")
set(QM_DELAY_LOAD_FOLDER "${CMAKE_BINARY_DIR}/delay-load")

function(qm_delay_load_system_dlls target)
  set(libraries)
  foreach(dll IN LISTS ARGN)
    set(library "${QM_DELAY_LOAD_FOLDER}/lib${dll}.a")
    if(NOT TARGET qm_delay_load_${dll})
      unset(import_library)
      find_library(import_library ${dll} NO_CACHE REQUIRED)
      add_custom_command(
        OUTPUT "${library}"
        COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DDLLTOOL=${CMAKE_DLLTOOL}"
                "-DIMPORT_LIBRARY=${import_library}" "-DDELAY_LIBRARY=${library}"
                -P "${QM_DELAY_LOAD_SCRIPT}"
        DEPENDS "${import_library}" "${QM_DELAY_LOAD_SCRIPT}"
        COMMENT "Making the delay-load import library of ${dll}"
        VERBATIM)
      add_custom_target(qm_delay_load_${dll} DEPENDS "${library}")
    endif()
    add_dependencies(${target} qm_delay_load_${dll})
    list(APPEND libraries "${library}")
  endforeach()
  target_link_directories(${target} BEFORE PRIVATE "${QM_DELAY_LOAD_FOLDER}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${libraries})
  target_link_libraries(${target} PRIVATE qm_dll_search ${ARGN})
endfunction()
