-- kiolan -- shared database of the public computer rooms ("espaces").
--
-- The tables below are the part of the database of the web management
-- application that the kiosk client reads and writes. Every table stores its
-- texts in latin1 (Windows-1252), the character set the client speaks.
--
-- Conventions:
--   * ids are INT AUTO_INCREMENT, and the client lets the server assign them
--     (it inserts an empty id or leaves the id out)
--   * dates are DATE, times of day are INT minutes since midnight,
--     durations are INT minutes, statuses, codes and flags are INT
--   * every column has a default, and columns the client reads as numbers
--     are NOT NULL, so that a row written by hand or by a partial INSERT
--     never hands the client a NULL where it expects a number
--   * no foreign keys: rows belong to the web application, which keeps
--     them consistent, and a link may point to a row that is gone
--   * comments hold no semicolons or apostrophes, so that a simple
--     statement splitter can load the file
--
-- Load into an empty or existing database: this file drops and recreates
-- the tables, and does not pick the database.

SET NAMES utf8mb4;

DROP TABLE IF EXISTS `rel_inscription_forfait_user`;
DROP TABLE IF EXISTS `tab_inscription_user`;
DROP TABLE IF EXISTS `tab_city`;
DROP TABLE IF EXISTS `rel_atelier_computer`;
DROP TABLE IF EXISTS `tab_atelier`;
DROP TABLE IF EXISTS `rel_forfait_espace`;
DROP TABLE IF EXISTS `rel_forfait_user`;
DROP TABLE IF EXISTS `tab_forfait`;
DROP TABLE IF EXISTS `rel_utilisation_user`;
DROP TABLE IF EXISTS `tab_utilisation`;
DROP TABLE IF EXISTS `tab_resa`;
DROP TABLE IF EXISTS `tab_user`;
DROP TABLE IF EXISTS `tab_message_kiolan`;
DROP TABLE IF EXISTS `tab_config_logiciel`;
DROP TABLE IF EXISTS `tab_config`;
DROP TABLE IF EXISTS `tab_salle`;
DROP TABLE IF EXISTS `tab_computer`;

-- ---------------------------------------------------------------------------
-- Espaces, rooms and workstations
-- ---------------------------------------------------------------------------

-- One row per espace (public computer room site): its name, shown on the
-- login screen and used to find the settings of the espace, and whether time
-- plans are in use there.
CREATE TABLE `tab_config` (
  `id_espace`          INT          NOT NULL AUTO_INCREMENT,
  `nom_espace`         VARCHAR(255) NOT NULL DEFAULT '',
  `activation_forfait` INT          NOT NULL DEFAULT 0,   -- 1 = plans give time credit, otherwise unlimited time
  PRIMARY KEY (`id_espace`),
  KEY `idx_config_nom_espace` (`nom_espace`, `activation_forfait`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Rooms, each in one espace.
CREATE TABLE `tab_salle` (
  `id_salle`  INT          NOT NULL AUTO_INCREMENT,
  `nom_salle` VARCHAR(255) NOT NULL DEFAULT '',
  `id_espace` INT          NOT NULL DEFAULT 0,
  PRIMARY KEY (`id_salle`),
  KEY `idx_salle_espace` (`id_espace`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Workstations. A row is bound to a real machine by the set-up of the client
-- (MAC address, IP, host name, usage, configured flag), and the client then
-- writes its heartbeat into the row every few seconds.
CREATE TABLE `tab_computer` (
  `id_computer`                INT          NOT NULL AUTO_INCREMENT,
  `nom_computer`               VARCHAR(100) NOT NULL DEFAULT '',
  `id_salle`                   INT          NOT NULL DEFAULT 0,
  `usage_computer`             INT          NOT NULL DEFAULT 0,   -- 0 not set, 1 visitor workstation, 2 staff workstation
  `configurer_kiolan_computer` INT          NOT NULL DEFAULT 0,   -- 1 = bound to a machine by the client set-up
  `adresse_mac_computer`       VARCHAR(70)  NOT NULL DEFAULT '',  -- e.g. 00-1A-2B-3C-4D-5E
  `adresse_ip_computer`        VARCHAR(45)  NOT NULL DEFAULT '',
  `nom_hote_computer`          VARCHAR(100) NOT NULL DEFAULT '',
  `date_lastetat_computer`     DATE             NULL DEFAULT NULL, -- heartbeat: local date of the last sign of life
  `lastetat_computer`          INT UNSIGNED NOT NULL DEFAULT 0,   -- heartbeat: seconds since midnight on that date
  PRIMARY KEY (`id_computer`),
  KEY `idx_computer_mac` (`adresse_mac_computer`, `configurer_kiolan_computer`),
  KEY `idx_computer_nom` (`nom_computer`),
  KEY `idx_computer_configurer` (`configurer_kiolan_computer`),
  KEY `idx_computer_salle` (`id_salle`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Kiosk settings of an espace (flags, 1 = on).
CREATE TABLE `tab_config_logiciel` (
  `id_config_logiciel`          INT NOT NULL AUTO_INCREMENT,
  `id_espace`                   INT NOT NULL DEFAULT 0,
  `config_menu_logiciel`        INT NOT NULL DEFAULT 0,  -- a key chord on the login screen reveals the power buttons
  `page_inscription_logiciel`   INT NOT NULL DEFAULT 0,  -- visitors may register on the spot
  `page_renseignement_logiciel` INT NOT NULL DEFAULT 0,  -- visit survey before each visitor session
  `bloquage_touche_logiciel`    INT NOT NULL DEFAULT 0,  -- key blocking (kept for the web application)
  `affichage_temps_logiciel`    INT NOT NULL DEFAULT 0,  -- counter shows remaining time instead of elapsed time
  `deconnexion_auto_logiciel`   INT NOT NULL DEFAULT 0,  -- session ends by itself when the credit is used up
  PRIMARY KEY (`id_config_logiciel`),
  KEY `idx_config_logiciel_espace` (`id_espace`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Messages shown on the login screen of the workstations of an espace
-- (espace_message 0 = every espace). The newest open message wins.
CREATE TABLE `tab_message_kiolan` (
  `id_message`     INT  NOT NULL AUTO_INCREMENT,
  `espace_message` INT  NOT NULL DEFAULT 0,
  `date_message`   DATE NOT NULL DEFAULT (CURRENT_DATE),
  `corp_message`   TEXT NOT NULL DEFAULT (''),
  `status_message` INT  NOT NULL DEFAULT 0,   -- 0 = shown, any other value = withdrawn
  PRIMARY KEY (`id_message`),
  KEY `idx_message_espace` (`espace_message`, `status_message`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------------------
-- Accounts, sessions and visit purposes
-- ---------------------------------------------------------------------------

-- Accounts of visitors and staff. Passwords are stored as the MD5 digest,
-- 32 lowercase hexadecimal digits, of the Windows-1252 bytes of the password.
CREATE TABLE `tab_user` (
  `id_user`              INT          NOT NULL AUTO_INCREMENT,
  `nom_user`             VARCHAR(255) NOT NULL DEFAULT '',
  `prenom_user`          VARCHAR(255) NOT NULL DEFAULT '',
  `sexe_user`            CHAR(1)      NOT NULL DEFAULT '',  -- H or F
  `jour_naissance_user`  INT          NOT NULL DEFAULT 0,
  `mois_naissance_user`  INT          NOT NULL DEFAULT 0,
  `annee_naissance_user` INT          NOT NULL DEFAULT 0,
  `login_user`           VARCHAR(255) NOT NULL DEFAULT '',
  `pass_user`            VARCHAR(255) NOT NULL DEFAULT '',
  `status_user`          INT          NOT NULL DEFAULT 1,   -- 1 visitor, 2 locked visitor, 3 and 4 staff
  PRIMARY KEY (`id_user`),
  KEY `idx_user_login` (`login_user`, `pass_user`),
  KEY `idx_user_identite` (`nom_user`, `prenom_user`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Sessions ("resa"): one row per session or reservation of a workstation.
-- The column order matters: the client inserts without a column list.
CREATE TABLE `tab_resa` (
  `id_resa`          INT  NOT NULL AUTO_INCREMENT,
  `id_computer_resa` INT  NOT NULL DEFAULT 0,
  `id_user_resa`     INT  NOT NULL DEFAULT 0,
  `date_resa`        DATE NOT NULL DEFAULT (CURRENT_DATE),  -- day of the session
  `debut_resa`       INT  NOT NULL DEFAULT 0,   -- start, minutes since midnight
  `duree_resa`       INT  NOT NULL DEFAULT 0,   -- minutes: 90 open visitor row, 999 open staff row, charged minutes once closed
  `dateresa_resa`    DATE NOT NULL DEFAULT (CURRENT_DATE),  -- day the row was recorded
  `status_resa`      INT  NOT NULL DEFAULT 0,   -- 0 open, 1 closed visitor session (charged), 2 closed staff session
  PRIMARY KEY (`id_resa`),
  KEY `idx_resa_computer` (`id_computer_resa`, `status_resa`),
  KEY `idx_resa_user` (`id_user_resa`, `status_resa`, `date_resa`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Visit purposes offered by the survey, named as its check boxes.
CREATE TABLE `tab_utilisation` (
  `id_utilisation`  INT          NOT NULL AUTO_INCREMENT,
  `nom_utilisation` VARCHAR(255) NOT NULL DEFAULT '',
  PRIMARY KEY (`id_utilisation`),
  KEY `idx_utilisation_nom` (`nom_utilisation`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Purposes given by a visitor for a visit, one row per purpose and visit.
-- The column order matters: the client inserts without a column list.
CREATE TABLE `rel_utilisation_user` (
  `id_utilisation_user` INT  NOT NULL AUTO_INCREMENT,
  `id_utilisation`      INT  NOT NULL DEFAULT 0,
  `id_user`             INT  NOT NULL DEFAULT 0,
  `date_utilisation`    DATE NOT NULL DEFAULT (CURRENT_DATE),
  PRIMARY KEY (`id_utilisation_user`),
  KEY `idx_rel_utilisation_user` (`id_user`, `date_utilisation`),
  KEY `idx_rel_utilisation` (`id_utilisation`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------------------
-- Plans ("forfaits")
-- ---------------------------------------------------------------------------

-- Plans. type_forfait: 1 allowance per period, 2 workshops only (never gives
-- computer time), 3 allowance per period with workshops, 4 one-off
-- allowance. status_forfait is kept up to date from the validity period:
-- 0 not started, 1 in force, 2 ended.
CREATE TABLE `tab_forfait` (
  `id_forfait`                    INT          NOT NULL AUTO_INCREMENT,
  `nom_forfait`                   VARCHAR(255) NOT NULL DEFAULT '',
  `type_forfait`                  INT          NOT NULL DEFAULT 1,
  `status_forfait`                INT          NOT NULL DEFAULT 0,
  `critere_forfait`               VARCHAR(255) NOT NULL DEFAULT '',  -- who may take the plan
  `prix_forfait`                  INT          NOT NULL DEFAULT 0,   -- whole euros
  `nombre_temps_affectation`      INT          NOT NULL DEFAULT 0,   -- allowance per period (types 1, 3)
  `unite_temps_affectation`       INT          NOT NULL DEFAULT 1,   -- 1 minutes, 2 hours
  `frequence_temps_affectation`   INT          NOT NULL DEFAULT 1,   -- period: 1 day, 2 week (from Monday), 3 month
  `temps_affectation_occasionnel` INT          NOT NULL DEFAULT 0,   -- one-off allowance in minutes (type 4)
  `nombre_atelier_forfait`        INT          NOT NULL DEFAULT 0,   -- workshops included (type 3)
  `date_debut_forfait`            DATE         NOT NULL DEFAULT (CURRENT_DATE),
  `temps_forfait_illimite`        INT          NOT NULL DEFAULT 1,   -- 1 no end date, 0 limited as below
  `nombre_duree_forfait`          INT          NOT NULL DEFAULT 0,   -- validity: number of units
  `unite_duree_forfait`           INT          NOT NULL DEFAULT 1,   -- validity unit: 1 days, 2 weeks, 3 months
  PRIMARY KEY (`id_forfait`),
  KEY `idx_forfait_nom` (`nom_forfait`),
  KEY `idx_forfait_status` (`status_forfait`, `type_forfait`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Plans held by an account.
CREATE TABLE `rel_forfait_user` (
  `id_forfait_user` INT NOT NULL AUTO_INCREMENT,
  `id_forfait`      INT NOT NULL DEFAULT 0,
  `id_user`         INT NOT NULL DEFAULT 0,
  PRIMARY KEY (`id_forfait_user`),
  KEY `idx_forfait_user_user` (`id_user`, `id_forfait`),
  KEY `idx_forfait_user_forfait` (`id_forfait`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Plans offered by an espace.
CREATE TABLE `rel_forfait_espace` (
  `id_forfait_espace` INT NOT NULL AUTO_INCREMENT,
  `id_forfait`        INT NOT NULL DEFAULT 0,
  `id_espace`         INT NOT NULL DEFAULT 0,
  PRIMARY KEY (`id_forfait_espace`),
  KEY `idx_forfait_espace_espace` (`id_espace`),
  KEY `idx_forfait_espace_forfait` (`id_forfait`, `id_espace`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------------------
-- Workshops ("ateliers")
-- ---------------------------------------------------------------------------

-- Workshops. A workshop is open while status_atelier is 1, and its workstations
-- are unlocked from its start time to the end of its day while it is open
-- and cloturer_atelier is 0.
CREATE TABLE `tab_atelier` (
  `id_atelier`       INT          NOT NULL AUTO_INCREMENT,
  `sujet_atelier`    VARCHAR(255) NOT NULL DEFAULT '',
  `date_atelier`     DATE         NOT NULL DEFAULT (CURRENT_DATE),
  `heure_atelier`    INT          NOT NULL DEFAULT 0,   -- start, minutes since midnight
  `duree_atelier`    INT          NOT NULL DEFAULT 0,   -- planned length, minutes
  `cloturer_atelier` INT          NOT NULL DEFAULT 0,   -- 1 = wrapped up by staff
  `status_atelier`   INT          NOT NULL DEFAULT 1,   -- 1 open (scheduled or running), other values closed
  PRIMARY KEY (`id_atelier`),
  KEY `idx_atelier_date` (`date_atelier`, `status_atelier`, `cloturer_atelier`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Workstations booked for a workshop.
CREATE TABLE `rel_atelier_computer` (
  `id_atelier_computer` INT NOT NULL AUTO_INCREMENT,
  `id_atelier_rel`      INT NOT NULL DEFAULT 0,
  `id_computer_rel`     INT NOT NULL DEFAULT 0,
  PRIMARY KEY (`id_atelier_computer`),
  KEY `idx_atelier_computer_computer` (`id_computer_rel`, `id_atelier_rel`),
  KEY `idx_atelier_computer_atelier` (`id_atelier_rel`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------------------
-- Registrations
-- ---------------------------------------------------------------------------

-- Towns offered on the registration form, listed in table order. A row
-- named "Autres" (best added last) lets a visitor type a town that is not
-- listed.
CREATE TABLE `tab_city` (
  `id_city`          INT          NOT NULL AUTO_INCREMENT,
  `nom_city`         VARCHAR(255) NOT NULL DEFAULT '',
  `code_postal_city` VARCHAR(10)  NOT NULL DEFAULT '',
  PRIMARY KEY (`id_city`),
  -- a prefix index: look-ups by name use it, and since it cannot cover a
  -- plain listing of the names, the list keeps the order of the table
  KEY `idx_city_nom` (`nom_city`(32))
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Registrations made on a workstation, waiting for a staff member to turn
-- them into accounts. The default password is the MD5 digest of the birth
-- date written DDMMYYYY.
CREATE TABLE `tab_inscription_user` (
  `id_inscription_user`              INT          NOT NULL AUTO_INCREMENT,
  `date_inscription_user`            VARCHAR(10)  NOT NULL DEFAULT '',  -- DD/MM/YYYY
  `nom_inscription_user`             VARCHAR(255) NOT NULL DEFAULT '',
  `prenom_inscription_user`          VARCHAR(255) NOT NULL DEFAULT '',
  `sexe_inscription_user`            CHAR(1)      NOT NULL DEFAULT '',  -- H or F
  `jour_naissance_inscription_user`  INT          NOT NULL DEFAULT 0,
  `mois_naissance_inscription_user`  INT          NOT NULL DEFAULT 0,
  `annee_naissance_inscription_user` INT          NOT NULL DEFAULT 0,
  `adresse_inscription_user`         TEXT         NOT NULL DEFAULT (''), -- lines ended by CR LF
  `code_postal_inscription`          VARCHAR(10)  NOT NULL DEFAULT '',  -- only for a town not in tab_city
  `commune_inscription_autres`       VARCHAR(255) NOT NULL DEFAULT '',  -- only for a town not in tab_city
  `ville_inscription_user`           INT          NOT NULL DEFAULT -1,  -- id_city, -1 for a town not in tab_city
  `pays_inscription_user`            VARCHAR(255) NOT NULL DEFAULT '',  -- only for a town not in tab_city
  `tel_inscription_user`             VARCHAR(100) NOT NULL DEFAULT '',
  `tel_port_inscription_user`        VARCHAR(100) NOT NULL DEFAULT '',
  `mail_inscription_user`            VARCHAR(255) NOT NULL DEFAULT '',
  `temps_inscription_user`           INT          NOT NULL DEFAULT 999,
  `login_inscription_user`           VARCHAR(255) NOT NULL DEFAULT '',
  `pass_inscription_user`            VARCHAR(255) NOT NULL DEFAULT '',
  `status_inscription_user`          INT          NOT NULL DEFAULT 1,   -- 1 = waiting for validation
  `lastvisit_inscription_user`       DATE         NOT NULL DEFAULT (CURRENT_DATE),
  `csp_inscription_user`             INT          NOT NULL DEFAULT 0,   -- socio-professional category, 0..11
  `equipement_inscription_user`      INT          NOT NULL DEFAULT 0,   -- 0 none, 1 computer, 2 computer and Internet
  `utilisation_inscription_user`     INT          NOT NULL DEFAULT 0,   -- 0 nowhere, 1 home, 2 work/school, 3 both
  `connaissance_inscription_user`    VARCHAR(50)  NOT NULL DEFAULT '',  -- Débutant, Intermédiaire, Confirmé
  `info_inscription_user`            TEXT         NOT NULL DEFAULT (''),
  `id_inscription_computer`          INT          NOT NULL DEFAULT 0,   -- workstation the registration was made on
  `id_lastvisitespace_inscuser`      INT          NOT NULL DEFAULT 0,   -- espace of that workstation
  PRIMARY KEY (`id_inscription_user`),
  KEY `idx_inscription_identite` (`nom_inscription_user`, `prenom_inscription_user`),
  KEY `idx_inscription_login` (`login_inscription_user`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Plan chosen with a registration.
-- The column order matters: the client inserts without a column list.
CREATE TABLE `rel_inscription_forfait_user` (
  `id_inscription_forfait_user` INT NOT NULL AUTO_INCREMENT,
  `id_forfait`                  INT NOT NULL DEFAULT 0,
  `id_inscription_user`         INT NOT NULL DEFAULT 0,
  PRIMARY KEY (`id_inscription_forfait_user`),
  KEY `idx_inscription_forfait_inscription` (`id_inscription_user`),
  KEY `idx_inscription_forfait_forfait` (`id_forfait`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
