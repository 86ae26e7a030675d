-- The three tables of the song fingerprint database.
--
-- The library reads and writes these tables but never creates them. Load this file once into an
-- empty database of your choice, for example with the command-line client:
--
--   mariadb --host=127.0.0.1 --user=admin --password songs < storage/database/schema.sql
--
-- Connecting. The library connects with port 0, which leaves the choice to the client library:
-- port 3306, unless the environment variable MYSQL_TCP_PORT names another. The client library
-- reads that variable once per process, when it starts (the first connection), so set it before.
-- The address "localhost" connects through the server's socket file instead (the variable
-- MYSQL_UNIX_PORT names it); give the address 127.0.0.1 to use the port.
--
-- Keys. Every table is keyed by SongID, an unsigned 64-bit number, so a second write of a song
-- fails as a duplicate entry. meta_data numbers its songs itself when the writer lets the
-- database choose the id. Writes and removals run in one transaction each, which is why the
-- tables are InnoDB: on a table without transactions a failed write leaves part of a song.
--
-- Warning: storing the largest id, 18446744073709551615, uses up meta_data's automatic ids.
-- Every later write that lets the database choose an id then fails. Keep songs with that id in a
-- database of their own, apart from songs that take automatic ids.
--
-- Sizes. A raw column holds 4 bytes per sub-fingerprint: about 1.24 MB per hour of audio for
-- the three-second stream and 0.62 MB for the six-second stream; a sub-sampled column holds as
-- much at sub-sample rate 1 and a quarter of it at rate 4. LONGBLOB takes any length; what bounds
-- a song is the server's max_allowed_packet, which must hold the largest statement, the
-- three-second row. Streams and texts travel beside the statement as bound parameters, byte for
-- byte, so that row is its two streams and a few bytes more: about 2.5 MB per hour of audio at
-- rate 1.
--
-- Prepared statements. Every write sends its rows as prepared statements, which the server
-- counts against max_prepared_stmt_count, one limit for all its clients together (16382 unless
-- set). A writer prepares one statement at a time and closes it before the next; reads and
-- removals prepare none. Leave one for each connection that writes at the same time: where the
-- limit is 0, or other clients hold every statement it allows, every write fails (the store's
-- Put gives 3, the proxy's 11, the generator's FinishAndStore 7) and nothing of the song is
-- stored.
--
-- Texts. The four texts are stored as bytes: the writer's 'utf8' connection could not put a
-- four-byte letter into a character column, and bytes come back exactly as they were written,
-- whatever character set the server gives the session. A BLOB holds at most 65,535 bytes. The
-- writers' sessions run in strict mode (STRICT_ALL_TABLES is added to the server's sql_mode), so
-- a longer text fails the write and nothing of the song is stored; no text is ever cut. The
-- sessions also take EMPTY_STRING_IS_NULL out of the mode, so an empty text or stream is stored
-- empty and read back empty, never as NULL. This holds for tables made by older copies of this
-- file too.

CREATE TABLE meta_data (
  SongID BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  Artist BLOB,
  Title BLOB,
  Album BLOB,
  Supplier BLOB,
  TimeEntered DATETIME NOT NULL,
  SongLength FLOAT NOT NULL,
  PRIMARY KEY (SongID)
) ENGINE=InnoDB;

CREATE TABLE threeseconds_data (
  SongID BIGINT UNSIGNED NOT NULL,
  ThreeSecondFingerprint LONGBLOB NOT NULL,
  ThreeSecondFingerprintNoSubSampling LONGBLOB NOT NULL,
  SubSampleRate INT NOT NULL,
  BlockLength INT NOT NULL,
  Version INT UNSIGNED NOT NULL,
  PRIMARY KEY (SongID)
) ENGINE=InnoDB;

CREATE TABLE sixseconds_data (
  SongID BIGINT UNSIGNED NOT NULL,
  SixSecondFingerprint LONGBLOB NOT NULL,
  SixSecondFingerprintNoSubSampling LONGBLOB NOT NULL,
  SubSampleRate INT NOT NULL,
  BlockLength INT NOT NULL,
  Version INT UNSIGNED NOT NULL,
  PRIMARY KEY (SongID)
) ENGINE=InnoDB;
