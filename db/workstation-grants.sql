-- The rights of the workstation's database account, given to the role
-- kiolan_workstation on the tables of the current database (run it after USE):
-- exactly the statements the client runs, table by table. Nothing else: no
-- DELETE, no other table, no schema change.
GRANT SELECT ON `tab_config` TO kiolan_workstation;
GRANT SELECT ON `tab_config_logiciel` TO kiolan_workstation;
GRANT SELECT ON `tab_message_kiolan` TO kiolan_workstation;
GRANT SELECT ON `tab_salle` TO kiolan_workstation;
GRANT SELECT, UPDATE ON `tab_computer` TO kiolan_workstation;
GRANT SELECT ON `tab_user` TO kiolan_workstation;
GRANT SELECT, INSERT, UPDATE ON `tab_resa` TO kiolan_workstation;
GRANT SELECT ON `tab_utilisation` TO kiolan_workstation;
GRANT INSERT ON `rel_utilisation_user` TO kiolan_workstation;
GRANT SELECT, UPDATE ON `tab_forfait` TO kiolan_workstation;
GRANT SELECT ON `rel_forfait_user` TO kiolan_workstation;
GRANT SELECT ON `rel_forfait_espace` TO kiolan_workstation;
GRANT SELECT ON `tab_atelier` TO kiolan_workstation;
GRANT SELECT ON `rel_atelier_computer` TO kiolan_workstation;
GRANT SELECT ON `tab_city` TO kiolan_workstation;
GRANT SELECT, INSERT ON `tab_inscription_user` TO kiolan_workstation;
GRANT INSERT ON `rel_inscription_forfait_user` TO kiolan_workstation;
