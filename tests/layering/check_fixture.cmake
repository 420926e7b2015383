# Runs the layering check over the fixture tree in data/src with each table
# and compares what it reports with the expected lines.
#   cmake -DCHECKER=<check_layering.cmake> -P check_fixture.cmake
set(data ${CMAKE_CURRENT_LIST_DIR}/data)
set(cases
  "table.cmake=expected.txt"           # one include of each kind against the order
  "table_unsound.cmake=expected_unsound.txt"  # mistakes in the table itself
)
set(failed FALSE)
foreach(case IN LISTS cases)
  string(REPLACE "=" ";" case "${case}")
  list(GET case 0 table)
  list(GET case 1 expected_file)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTABLE=${data}/${table} -DSOURCE_ROOT=${data}/src -P ${CHECKER}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REGEX MATCHALL "layering: [^\n]*" reported "${out}${err}")
  file(STRINGS ${data}/${expected_file} expected)
  if(rc EQUAL 0)
    message("${table}: the check passed; it should have failed")
    set(failed TRUE)
  endif()
  if(NOT reported STREQUAL expected)
    list(JOIN reported "\n  " reported_text)
    list(JOIN expected "\n  " expected_text)
    message("${table}: reported\n  ${reported_text}\nexpected\n  ${expected_text}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the layering check missed or misreported a case")
endif()
