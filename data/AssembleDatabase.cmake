# Assembles the working database's sources into one vzdb folder, in the form `vzdb dump` writes:
#
#   cmake -DSCHEMA_TABLES=<folder> -DOUTPUT=<folder> "-DSOURCES=<folder>|<folder>..." -P AssembleDatabase.cmake
#
# SCHEMA_TABLES is `vzschema tables`' folder: every table of the schema with its two header lines
# and no rows, and the table list in the schema's order. Each source folder's tables replace
# those files in turn, so a later source replaces an earlier one's table (the world's licences
# replace the reference's). A source's table must be a table of the schema with the schema's id,
# and its file must begin with the schema's two header lines: else the assembly fails with the
# source file's name, before anything is built from it.
foreach(variable SCHEMA_TABLES OUTPUT SOURCES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "AssembleDatabase.cmake: ${variable} is not given")
  endif()
endforeach()
string(REPLACE "|" ";" source_folders "${SOURCES}")

# The first two lines of a table file (its ids and types, its names), without line ends; an
# empty text when the file has fewer.
function(read_header file result)
  file(READ "${file}" text LIMIT 262144)
  string(REPLACE "\r" "" text "${text}")
  string(FIND "${text}" "\n" first)
  if(first LESS 0)
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  math(EXPR after "${first} + 1")
  string(SUBSTRING "${text}" ${after} -1 rest)
  string(FIND "${rest}" "\n" second)
  if(second LESS 0)
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  math(EXPR length "${after} + ${second}")
  string(SUBSTRING "${text}" 0 ${length} header)
  set(${result} "${header}" PARENT_SCOPE)
endfunction()

# The tables of a table list as "id name" pairs, in the list's order.
function(read_table_list folder result)
  set(list_file "${folder}/_database.txt")
  if(NOT EXISTS "${list_file}")
    message(FATAL_ERROR "${list_file}: missing")
  endif()
  file(READ "${list_file}" text)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(tables "")
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(line STREQUAL "" OR line MATCHES "^#" OR line MATCHES "^largest_table_id\t")
      continue()
    endif()
    if(NOT line MATCHES "^([0-9]+)\t([A-Za-z0-9_]+)(\t[0-9]+)?$")
      message(FATAL_ERROR "${list_file}:${line_number}: not a table line")
    endif()
    list(APPEND tables "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
  endforeach()
  set(${result} "${tables}" PARENT_SCOPE)
endfunction()

read_table_list("${SCHEMA_TABLES}" schema_tables)
foreach(entry IN LISTS schema_tables)
  string(REPLACE " " ";" pair "${entry}")
  list(GET pair 0 id)
  list(GET pair 1 name)
  set(schema_id_${name} ${id})
endforeach()

file(REMOVE_RECURSE "${OUTPUT}")
file(COPY "${SCHEMA_TABLES}/" DESTINATION "${OUTPUT}")
foreach(folder IN LISTS source_folders)
  read_table_list("${folder}" tables)
  foreach(entry IN LISTS tables)
    string(REPLACE " " ";" pair "${entry}")
    list(GET pair 0 id)
    list(GET pair 1 name)
    set(file "${folder}/${name}.txt")
    if(NOT DEFINED schema_id_${name})
      message(FATAL_ERROR "${folder}/_database.txt: ${name} is not a table of the schema")
    endif()
    if(NOT id EQUAL schema_id_${name})
      message(FATAL_ERROR "${folder}/_database.txt: ${name} has the id ${id}, the schema's is ${schema_id_${name}}")
    endif()
    if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
      message(FATAL_ERROR "${file}: missing")
    endif()
    read_header("${file}" header)
    read_header("${SCHEMA_TABLES}/${name}.txt" schema_header)
    if(NOT header STREQUAL schema_header)
      message(FATAL_ERROR "${file}: its header lines differ from the schema's table ${name}:\n${schema_header}")
    endif()
    file(COPY_FILE "${file}" "${OUTPUT}/${name}.txt")
  endforeach()
endforeach()

# The copy above keeps the schema's table list's time: the list is the step's output, so it must
# be newer than the previous assembly or the build, seeing it unchanged, keeps the old database.
file(TOUCH "${OUTPUT}/_database.txt")
