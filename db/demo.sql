-- kiolan -- demo data: the multimedia room of a town library
-- ("Médiathèque Émile-Zola"), to load after schema.sql.
--
-- This file is UTF-8, and the server converts the texts to the latin1 tables.
-- Dates are relative to the day the file is loaded.
--
-- Demo accounts (login / password):
--   visiteur    / visiteur     visitor, "Accès libre 2 h/jour", 30 min already used today -> 90 min left
--   jbeaulieu   / 12051972     visitor, "Pass Découverte" 5 heures/semaine
--   hmercier    / ticket       visitor, "Ticket visiteur 45 min" (45 minutes a day)
--   mdurand     / 14072009     visitor, "Jeunesse 90 min/jour"
--   fgarnier    / garnier      visitor, "Forfait mensuel 10 h" (10 heures/mois)
--   lpoincon    / lpoincon     visitor whose only plan has ended -> "Crédit temps épuisé"
--   bloque      / bloque       locked visitor account -> "Compte vérouillé"
--   animateur   / animateur    staff (status 3)
--   responsable / responsable  staff (status 4)
-- On "Point cyber 01" of the town hall's espace, which uses no plans, every
-- visitor has unlimited time.
-- Passwords of accounts made from a registration default to the birth date
-- written DDMMYYYY (jbeaulieu, mdurand).
--
-- Workstations "Multimédia 04" and "Formation 02" are not set up yet: pick one
-- of them on the set-up screen (log in as animateur) to bind a machine.

SET NAMES utf8mb4;

-- The espace, with plans switched on.
INSERT INTO `tab_config` (`id_espace`, `nom_espace`, `activation_forfait`) VALUES
  (1, 'Médiathèque Émile-Zola', 1),
  (2, 'Point cyber de la mairie', 0);

INSERT INTO `tab_salle` (`id_salle`, `nom_salle`, `id_espace`) VALUES
  (1, 'Salle multimédia', 1),
  (2, 'Salle de formation', 1),
  (3, 'Hall de la mairie', 2);

-- Workstations. MAC addresses are locally administered demo values.
INSERT INTO `tab_computer`
  (`id_computer`, `nom_computer`, `id_salle`, `usage_computer`, `configurer_kiolan_computer`,
   `adresse_mac_computer`, `adresse_ip_computer`, `nom_hote_computer`,
   `date_lastetat_computer`, `lastetat_computer`) VALUES
  (1, 'Multimédia 01',     1, 1, 1, '02-4B-10-00-00-01', '192.168.10.101', 'MEDIA-PC01', DATE_SUB(CURDATE(), INTERVAL 1 DAY), 68400),
  (2, 'Multimédia 02',     1, 1, 1, '02-4B-10-00-00-02', '192.168.10.102', 'MEDIA-PC02', DATE_SUB(CURDATE(), INTERVAL 1 DAY), 68395),
  (3, 'Multimédia 03',     1, 1, 1, '02-4B-10-00-00-03', '192.168.10.103', 'MEDIA-PC03', DATE_SUB(CURDATE(), INTERVAL 1 DAY), 68410),
  (4, 'Multimédia 04',     1, 0, 0, '',                  '',               '',           NULL,                                 0),
  (5, 'Formation 01',      2, 1, 1, '02-4B-10-00-00-05', '192.168.10.111', 'FORMA-PC01', DATE_SUB(CURDATE(), INTERVAL 1 DAY), 64800),
  (6, 'Formation 02',      2, 0, 0, '',                  '',               '',           NULL,                                 0),
  (7, 'Accueil animateur', 1, 2, 1, '02-4B-10-00-00-07', '192.168.10.100', 'MEDIA-ACCUEIL', DATE_SUB(CURDATE(), INTERVAL 1 DAY), 68700),
  (8, 'Point cyber 01',    3, 1, 1, '02-4B-10-00-00-08', '192.168.20.101', 'MAIRIE-PC01', DATE_SUB(CURDATE(), INTERVAL 1 DAY), 61200);

-- Kiosk settings of the espace: power-button key chord on, registration
-- button shown, visit survey asked, remaining time counted down, automatic
-- log-out when the credit is used up.
INSERT INTO `tab_config_logiciel`
  (`id_config_logiciel`, `id_espace`, `config_menu_logiciel`, `page_inscription_logiciel`,
   `page_renseignement_logiciel`, `bloquage_touche_logiciel`, `affichage_temps_logiciel`,
   `deconnexion_auto_logiciel`) VALUES
  (1, 1, 1, 1, 1, 1, 1, 1);

-- Login screen messages: only the last one is still shown.
INSERT INTO `tab_message_kiolan` (`id_message`, `espace_message`, `date_message`, `corp_message`, `status_message`) VALUES
  (1, 0, DATE_SUB(CURDATE(), INTERVAL 3 MONTH),
   'Coupure du réseau samedi matin pour maintenance : les postes seront indisponibles de 9 h à 11 h.', 1),
  (2, 1, DATE_SUB(CURDATE(), INTERVAL 20 DAY),
   'La salle multimédia sera fermée pendant les vacances de Noël.', 1),
  (3, 1, CURDATE(),
   'Bienvenue à l''espace multimédia de la médiathèque !\nVos fichiers sont effacés à la fin de chaque séance : pensez à les enregistrer sur une clé USB ou à vous les envoyer par courriel.\nImpressions : 0,15 euro la page, à régler à l''accueil.\nProchain atelier : « Créer et gérer son adresse e-mail », inscriptions auprès de l''animateur.', 0);

-- Accounts. Passwords: see the list at the top of this file.
INSERT INTO `tab_user`
  (`id_user`, `nom_user`, `prenom_user`, `sexe_user`, `jour_naissance_user`, `mois_naissance_user`,
   `annee_naissance_user`, `login_user`, `pass_user`, `status_user`) VALUES
  (1, 'LEFÈVRE',  'Camille',   'F', 3,  9,  1990, 'visiteur',    MD5('visiteur'),    1),
  (2, 'BEAULIEU', 'Jérôme',    'H', 12, 5,  1972, 'jbeaulieu',   MD5('12051972'),    1),
  (3, 'MERCIER',  'Hélène',    'F', 21, 11, 1958, 'hmercier',    MD5('ticket'),      1),
  (4, 'DURAND',   'Maëlle',    'F', 14, 7,  2009, 'mdurand',     MD5('14072009'),    1),
  (5, 'GARNIER',  'François',  'H', 30, 1,  1981, 'fgarnier',    MD5('garnier'),     1),
  (6, 'ROUSSEL',  'Gérard',    'H', 8,  2,  1949, 'bloque',      MD5('bloque'),      2),
  (7, 'POINÇON',  'Loïc',      'H', 17, 4,  1995, 'lpoincon',    MD5('lpoincon'),    1),
  (8, 'GIRAUD',   'Sébastien', 'H', 5,  6,  1984, 'animateur',   MD5('animateur'),   3),
  (9, 'MOREAU',   'Agnès',     'F', 26, 10, 1976, 'responsable', MD5('responsable'), 4);

-- Plans. Statuses match the validity periods as of the loading day.
INSERT INTO `tab_forfait`
  (`id_forfait`, `nom_forfait`, `type_forfait`, `status_forfait`, `critere_forfait`, `prix_forfait`,
   `nombre_temps_affectation`, `unite_temps_affectation`, `frequence_temps_affectation`,
   `temps_affectation_occasionnel`, `nombre_atelier_forfait`,
   `date_debut_forfait`, `temps_forfait_illimite`, `nombre_duree_forfait`, `unite_duree_forfait`) VALUES
  -- 2 heures/jour, no end date
  (1, 'Accès libre 2 h/jour', 1, 1, 'Adhérents de la médiathèque', 0,
   2, 2, 1, 0, 0, DATE_SUB(CURDATE(), INTERVAL 2 MONTH), 1, 0, 1),
  -- 90 minutes/jour, valid 12 months
  (2, 'Jeunesse 90 min/jour', 1, 1, 'Moins de 18 ans', 0,
   90, 1, 1, 0, 0, DATE_SUB(CURDATE(), INTERVAL 1 MONTH), 0, 12, 3),
  -- 10 heures/mois, valid 6 months
  (3, 'Forfait mensuel 10 h', 1, 1, 'Tout public', 10,
   10, 2, 3, 0, 0, DATE_SUB(CURDATE(), INTERVAL 10 DAY), 0, 6, 3),
  -- 5 heures/semaine and 4 workshops, valid 26 weeks
  (4, 'Pass Découverte', 3, 1, 'Demandeurs d''emploi et bénéficiaires des minima sociaux', 15,
   5, 2, 2, 0, 4, DATE_SUB(CURDATE(), INTERVAL 3 WEEK), 0, 26, 2),
  -- one-off 45 minutes, counted per day, no end date
  (5, 'Ticket visiteur 45 min', 4, 1, 'Personnes de passage', 2,
   0, 1, 1, 45, 0, DATE_SUB(CURDATE(), INTERVAL 1 YEAR), 1, 0, 1),
  -- workshops only: never gives computer time, never offered on registration
  (6, 'Ateliers seuls', 2, 1, 'Adhérents de la médiathèque', 20,
   0, 1, 1, 0, 10, DATE_SUB(CURDATE(), INTERVAL 6 MONTH), 1, 0, 1),
  -- summer plan, starts in a month, valid 60 days
  (7, 'Été numérique 3 h/jour', 1, 0, 'Tout public', 5,
   3, 2, 1, 0, 0, DATE_ADD(CURDATE(), INTERVAL 1 MONTH), 0, 60, 1),
  -- winter plan, ended three months ago
  (8, 'Forfait d''hiver 1 h/jour', 1, 2, 'Tout public', 5,
   1, 2, 1, 0, 0, DATE_SUB(CURDATE(), INTERVAL 5 MONTH), 0, 2, 3);

-- Every plan is listed for the espace. Registration offers those in force
-- that are not workshops-only (1 to 5).
INSERT INTO `rel_forfait_espace` (`id_forfait_espace`, `id_forfait`, `id_espace`) VALUES
  (1, 1, 1), (2, 2, 1), (3, 3, 1), (4, 4, 1), (5, 5, 1), (6, 6, 1), (7, 7, 1), (8, 8, 1);

INSERT INTO `rel_forfait_user` (`id_forfait_user`, `id_forfait`, `id_user`) VALUES
  (1, 1, 1),   -- visiteur: Accès libre 2 h/jour
  (2, 4, 2),   -- jbeaulieu: Pass Découverte
  (3, 6, 2),   -- jbeaulieu: Ateliers seuls as well
  (4, 5, 3),   -- hmercier: Ticket visiteur 45 min
  (5, 2, 4),   -- mdurand: Jeunesse 90 min/jour
  (6, 3, 5),   -- fgarnier: Forfait mensuel 10 h
  (7, 1, 6),   -- bloque: Accès libre 2 h/jour, but the account is locked
  (8, 8, 7);   -- lpoincon: only the ended winter plan

-- Towns of the registration form. "Autres" lets a visitor type another town.
INSERT INTO `tab_city` (`id_city`, `nom_city`, `code_postal_city`) VALUES
  (1, 'Rennes', '35000'),
  (2, 'Cesson-Sévigné', '35510'),
  (3, 'Saint-Jacques-de-la-Lande', '35136'),
  (4, 'Bruz', '35170'),
  (5, 'Chantepie', '35135'),
  (6, 'Pacé', '35740'),
  (7, 'Autres', '');

-- Visit purposes, named as the check boxes of the survey.
INSERT INTO `tab_utilisation` (`id_utilisation`, `nom_utilisation`) VALUES
  (1,  'Bureautique'),
  (2,  'Emploi'),
  (3,  'Consultation/actualisation du dossier de demandeur d''emploi'),
  (4,  'Recherche d''information'),
  (5,  'CV, Lettre de motivation'),
  (6,  'Recherches et consultations d''offres, candidature'),
  (7,  'Démarches de création ou reprise d''entreprise'),
  (8,  'Suivi de candidatures'),
  (9,  'Démarches professionnelles (déclarations sociale...)'),
  (10, 'Internet'),
  (11, 'Vie quotidienne, loisirs, sport, vacances'),
  (12, 'Enseignement, formation, métier'),
  (13, 'E-administration'),
  (14, 'E-commerce'),
  (15, 'Services numériques scolaires'),
  (16, 'Autres');

-- Past sessions, all closed (no workstation is occupied).
INSERT INTO `tab_resa` VALUES
  (1, 1, 1, CURDATE(), 540, 30, CURDATE(), 1),                                                  -- visiteur, 9:00, 30 min today
  (2, 7, 8, CURDATE(), 510, 0,  CURDATE(), 2),                                                  -- animateur, staff session
  (3, 2, 2, DATE_SUB(CURDATE(), INTERVAL 8 DAY), 600, 62, DATE_SUB(CURDATE(), INTERVAL 8 DAY), 1), -- jbeaulieu, last week
  (4, 3, 5, DATE_SUB(CURDATE(), INTERVAL 1 DAY), 870, 95, DATE_SUB(CURDATE(), INTERVAL 1 DAY), 1); -- fgarnier, yesterday

INSERT INTO `rel_utilisation_user` VALUES
  (1, 10, 1, CURDATE()),
  (2, 13, 1, CURDATE()),
  (3, 2,  2, DATE_SUB(CURDATE(), INTERVAL 8 DAY)),
  (4, 5,  2, DATE_SUB(CURDATE(), INTERVAL 8 DAY));

-- Workshops in the training room: one held two weeks ago, one next week.
INSERT INTO `tab_atelier`
  (`id_atelier`, `sujet_atelier`, `date_atelier`, `heure_atelier`, `duree_atelier`,
   `cloturer_atelier`, `status_atelier`) VALUES
  (1, 'Premiers pas avec la souris et le clavier', DATE_SUB(CURDATE(), INTERVAL 14 DAY), 600, 90, 1, 2),
  (2, 'Créer et gérer son adresse e-mail',         DATE_ADD(CURDATE(), INTERVAL 7 DAY),  840, 120, 0, 1);

INSERT INTO `rel_atelier_computer` (`id_atelier_computer`, `id_atelier_rel`, `id_computer_rel`) VALUES
  (1, 1, 5),
  (2, 2, 5),
  (3, 2, 6);
