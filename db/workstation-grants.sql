-- The rights of the workstation's database account, given to the role
-- kiolan_workstation on the tables of the current database (run it after USE):
-- exactly the statements the client runs, table by table, and UPDATE only on
-- the columns its UPDATE statements set (their WHERE reads columns through the
-- table's SELECT). Nothing else: no DELETE, no other table, no other column,
-- no schema change. The client also ends its own lost statements (KILL of a
-- thread of the same account, seen in information_schema.PROCESSLIST), which
-- needs no right. scripts/db-workstation-account.sh takes back every right
-- the role held on the database before it gives these.
GRANT SELECT ON `tab_config` TO kiolan_workstation;
GRANT SELECT ON `tab_config_logiciel` TO kiolan_workstation;
GRANT SELECT ON `tab_message_kiolan` TO kiolan_workstation;
GRANT SELECT ON `tab_salle` TO kiolan_workstation;
-- The heartbeat (date_lastetat_computer, lastetat_computer) and the set-up
-- screen's binding of the workstation (the other five).
GRANT SELECT, UPDATE (`date_lastetat_computer`, `lastetat_computer`, `usage_computer`, `adresse_mac_computer`,
  `adresse_ip_computer`, `nom_hote_computer`, `configurer_kiolan_computer`) ON `tab_computer` TO kiolan_workstation;
GRANT SELECT ON `tab_user` TO kiolan_workstation;
-- A session's reservation: made, then closed with its duration and status.
GRANT SELECT, INSERT, UPDATE (`duree_resa`, `status_resa`) ON `tab_resa` TO kiolan_workstation;
GRANT SELECT ON `tab_utilisation` TO kiolan_workstation;
GRANT INSERT ON `rel_utilisation_user` TO kiolan_workstation;
-- A plan's status as its validity runs out.
GRANT SELECT, UPDATE (`status_forfait`) ON `tab_forfait` TO kiolan_workstation;
GRANT SELECT ON `rel_forfait_user` TO kiolan_workstation;
GRANT SELECT ON `rel_forfait_espace` TO kiolan_workstation;
GRANT SELECT ON `tab_atelier` TO kiolan_workstation;
GRANT SELECT ON `rel_atelier_computer` TO kiolan_workstation;
GRANT SELECT ON `tab_city` TO kiolan_workstation;
GRANT SELECT, INSERT ON `tab_inscription_user` TO kiolan_workstation;
GRANT INSERT ON `rel_inscription_forfait_user` TO kiolan_workstation;
