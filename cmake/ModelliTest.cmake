# Builds template databases of a test run through the headless tools (cmake -P):
#   -DBIN=<folder of the tools> -DCARTELLA=<templates folder> -DCOSA=archivio|listini
#   [-DEDIZIONE=generale|<project>]
# archivio: STRUTTURA.FDB, the structure as the upgrade leaves it, and ARCHIVIO.FDB, the same
#           after the default records, as the program's first start leaves it;
# listini:  listini/<edition>/Pexoral.FDB, a started price-list database of the edition, with
#           the images database (PEXORAL_I.FDB) its AfterCreate made.
# Each tool's output goes beside its file (.txt). A file is moved into place only when its tool
# succeeded, so a test never copies a half-built one.
cmake_minimum_required(VERSION 3.25)
foreach(v BIN CARTELLA COSA)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "manca -D${v}")
  endif()
endforeach()
get_filename_component(BIN ${BIN} ABSOLUTE)
get_filename_component(CARTELLA ${CARTELLA} ABSOLUTE)

set(lavoro ${CARTELLA}/${COSA}${EDIZIONE}.in-corso)
file(REMOVE_RECURSE ${lavoro})
file(MAKE_DIRECTORY ${lavoro})
# An engine configuration and lock tables of its own: a program left running does not wait on it.
set(ENV{FIREBIRD} ${lavoro}/firebird)
set(ENV{FIREBIRD_LOCK} ${lavoro}/lock)

# Runs a tool; its output (both streams) is kept in `registro`. Stops on a failure, or on any
# text on the error stream when `muto` is set.
function(esegui registro muto)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE esito OUTPUT_VARIABLE uscita
                  ERROR_VARIABLE errori WORKING_DIRECTORY ${lavoro})
  file(WRITE ${registro} "${uscita}${errori}")
  if(NOT esito EQUAL 0 OR (muto AND NOT errori STREQUAL ""))
    message(FATAL_ERROR "${ARGN}\nesito ${esito}\n${uscita}${errori}")
  endif()
  message(STATUS "${uscita}${errori}")
endfunction()

if(COSA STREQUAL "archivio")
  set(strumento ${BIN}/orv_aggiorna_struttura)
  esegui(${lavoro}/STRUTTURA.FDB.txt FALSE ${strumento} --solo-struttura --senza-scritture-forzate
         --cartella-programma ${lavoro} ${lavoro}/STRUTTURA.FDB)
  file(COPY_FILE ${lavoro}/STRUTTURA.FDB ${lavoro}/ARCHIVIO.FDB)
  esegui(${lavoro}/ARCHIVIO.FDB.txt FALSE ${strumento} --cartella-programma ${lavoro}
         ${lavoro}/ARCHIVIO.FDB)
  foreach(f STRUTTURA.FDB ARCHIVIO.FDB)
    file(RENAME ${lavoro}/${f}.txt ${CARTELLA}/${f}.txt)
    file(RENAME ${lavoro}/${f} ${CARTELLA}/${f})
  endforeach()
elseif(COSA STREQUAL "listini" AND DEFINED EDIZIONE)
  set(progetto)
  if(NOT EDIZIONE STREQUAL "generale")
    set(progetto --progetto ${EDIZIONE})
  endif()
  esegui(${lavoro}/Pexoral.FDB.txt TRUE ${BIN}/orv_listini_db ${lavoro} ${progetto})
  set(destinazione ${CARTELLA}/listini/${EDIZIONE})
  file(MAKE_DIRECTORY ${destinazione})
  file(RENAME ${lavoro}/Pexoral.FDB.txt ${destinazione}/Pexoral.FDB.txt)
  # The images database its AfterCreate made, then the price lists' one.
  file(RENAME ${lavoro}/PEXORAL_I.FDB ${destinazione}/PEXORAL_I.FDB)
  file(RENAME ${lavoro}/Pexoral.FDB ${destinazione}/Pexoral.FDB)
else()
  message(FATAL_ERROR "COSA: archivio, o listini con EDIZIONE")
endif()
file(REMOVE_RECURSE ${lavoro})
