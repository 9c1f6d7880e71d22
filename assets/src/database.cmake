# Data.db, the shipped progress database, built from its schema with the sqlite3 shell.
find_program(SQLITE3_EXECUTABLE sqlite3 REQUIRED)

set(DOTWEAVE_DATABASE_SCHEMA ${CMAKE_CURRENT_LIST_DIR}/data.sql)
set(DOTWEAVE_DATABASE ${DOTWEAVE_GENERATED_ASSET_DIR}/Data.db)
# Built under a temporary name so an interrupted build never leaves a half-made Data.db.
add_custom_command(
    OUTPUT ${DOTWEAVE_DATABASE}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${DOTWEAVE_DATABASE}.tmp
    COMMAND ${SQLITE3_EXECUTABLE} -bail ${DOTWEAVE_DATABASE}.tmp ".read ${DOTWEAVE_DATABASE_SCHEMA}"
    COMMAND ${CMAKE_COMMAND} -E rename ${DOTWEAVE_DATABASE}.tmp ${DOTWEAVE_DATABASE}
    DEPENDS ${DOTWEAVE_DATABASE_SCHEMA}
    COMMENT "Building Data.db from data.sql"
    VERBATIM)
add_custom_target(dotweave_database ALL DEPENDS ${DOTWEAVE_DATABASE})
