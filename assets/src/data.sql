-- The progress database shipped as Data.db: one row per cleared level, shipped empty.
-- A second clear of a level replaces its row, so the totals count each level once.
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
