-- The library server's index of downloadable fixture types.
CREATE TABLE fixtures (
    manuId INTEGER,
    modelId INTEGER,
    modeId INTEGER,
    name TEXT,
    filename TEXT,
    revision INTEGER,
    generatorRev INTEGER,
    class INTEGER,
    modeName TEXT
);
INSERT INTO fixtures VALUES (3, 5, 2, 'Acme Spot 575', 'spot_16ch.txt', 4, 519, 5, 'Standard');
INSERT INTO fixtures VALUES (3, 5, 1, 'Acme Bar 4', 'led_bar.txt', 2, 519, 4, 'RGBW');
INSERT INTO fixtures VALUES (42, 1, 0, 'Brightline Dimmer', 'dimmer.txt', 1, 256, 1, '1 channel');
INSERT INTO fixtures VALUES (1, 1, 1, 'O''Neil Par', 'par''s.txt', 1, 256, 6, 'x'' OR ''1''=''1');
