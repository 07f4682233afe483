# Fails unless the VST3 module MODULE exports exactly its entry points (GetPluginFactory,
# ModuleEntry, ModuleExit), read with NM: JUCE's own factory entry, compiled under another name,
# and every library symbol stay inside.
execute_process(COMMAND "${NM}" -D --defined-only "${MODULE}" OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
string(REGEX MATCHALL "[^ \n]+\n" names "${listing}")
string(REPLACE "\n" "" names "${names}")
list(SORT names)
if(NOT names STREQUAL "GetPluginFactory;ModuleEntry;ModuleExit")
    message(FATAL_ERROR "${MODULE} exports ${names}")
endif()
