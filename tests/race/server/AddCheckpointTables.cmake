# Gives a generated world the time trials' crossing tables (empty), as the game's database
# holds them: cmake -DWORLD=<folder> -DTABLES=<folder holding the two table files> -P this file.
foreach(table DYN_ttt_checkpoint DYN_itt_checkpoint)
  file(COPY ${TABLES}/${table}.txt DESTINATION ${WORLD})
endforeach()
file(APPEND ${WORLD}/_database.txt "4\tDYN_ttt_checkpoint\n5\tDYN_itt_checkpoint\n")
