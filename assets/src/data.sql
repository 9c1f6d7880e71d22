-- The progress database shipped as Data.db: one row per cleared level, shipped empty.
-- A second clear of a level replaces its row, so the totals count each level once.
-- Shipped in write-ahead-log mode, the mode the game keeps it in, so that the working copy
-- stays byte for byte the shipped file.
PRAGMA journal_mode = WAL;
CREATE TABLE info (
    mode INTEGER,
    grid INTEGER,
    level INTEGER,
    status INTEGER,
    move INTEGER,
    time INTEGER,
    star INTEGER,
    UNIQUE (mode, grid, level) ON CONFLICT REPLACE
);
