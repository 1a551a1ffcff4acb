-- Textes français de l'assistant d'installation (UTF-8). Affectations simples uniquement : le fichier
-- est exécuté sans aucune bibliothèque.

-- Noms des langues dans la liste de choix de la langue
en = "Anglais"
cn = "Chinois (simplifié)"
zh_TW = "Chinois (traditionnel)"
ru = "Russe"
fr = "Français"
tr = "Turc"

Font = "Tahoma"

-- Titre de la fenêtre de choix du dossier de la page des options
Browse_Folder_Title = "Choisissez un dossier"

-- Boutons
NextSetp = "Suivant"
Install_Back = "Précédent"
Cancel = "Annuler"
Install_Quit = "Quitter"
Finish = "Terminer"
OK = "OK"

-- Messages
Install_Dir_Invalid = "Ce dossier de destination ne peut pas être utilisé. Veuillez choisir un autre dossier."
-- Why a destination folder cannot be used (one short line under the path), and the start-up
-- message for a configuration that cannot be used
Install_Dir_Empty = "Indiquez le dossier d'installation."
Install_Dir_NotFull = "Indiquez un chemin complet : lecteur (C:\\...) ou partage (\\\\server\\share\\...)."
Install_Dir_BadName = "Un nom de dossier est vide, \".\" ou \"..\", ou finit par un point ou une espace."
Install_Dir_BadChar = "Le chemin ne peut pas contenir : %s"
Install_Dir_TooLong = "Le chemin est trop long (%d caractères au plus)."
Install_Dir_InSetup = "Le dossier ne peut pas se trouver dans le dossier d'installation."
Install_Dir_NotEnough = "Espace libre insuffisant sur ce lecteur (200 Mo requis)."
Install_Dir_NoDrive = "Le lecteur de ce dossier est inaccessible."
Config_Error = "L'installation ne peut pas démarrer : sa configuration est endommagée ou incomplète."

-- Étapes
Welcome_Label = "Bienvenue"
OptionIcon_Label = "Options"
Install_Label = "Installation"
UnInstall_Label = "Désinstallation"
Finish_Label = "Fin"

-- Page d'accueil
Software_Install_Description = "Parvel Mobile Suite"
Software_Install_Description1 = "Les logiciels de votre téléphone et de votre connexion de données."
License = "Contrat de licence\n\nVeuillez lire attentivement ce contrat avant d'installer le logiciel.\n\n1. Kestrelmark Devices Ltd. vous accorde le droit non exclusif d'installer et d'utiliser ce logiciel avec l'appareil avec lequel il a été fourni.\n2. Vous ne pouvez ni vendre, ni louer, ni modifier le logiciel, ni le copier, sauf à des fins de sauvegarde.\n3. Le logiciel est fourni en l'état, sans aucune garantie. Kestrelmark Devices Ltd. décline toute responsabilité pour les dommages résultant de son utilisation.\n4. Ce contrat prend fin lorsque vous désinstallez le logiciel.\n\nEn installant le logiciel, vous acceptez ces conditions."
Licences_Tip = "J'accepte les termes du contrat de licence"
Software_Already_Install = "Parvel Mobile Suite est déjà installé sur cet ordinateur."
CoverInstall_Label = "Réinstaller par-dessus la copie existante"
UnInstall_Menu = "Désinstaller la copie existante"

-- Page des options
InstallOption_SelectDirLabel = "Installer dans ce dossier :"
InstallOption_CreateDeskShortCut = "Créer un raccourci sur le bureau"
InstallOption_CreateStartMenuShortcut = "Créer des raccourcis dans le menu Démarrer"
Is_Uninstall_Driver = "Supprimer aussi les pilotes de l'appareil"
IS_Sure_Backup_Files = "Sauvegarder mes paramètres avant la suppression"
Please_Plug_Device = "Veuillez débrancher l'appareil avant de continuer."

-- Progression
Installing_Software = "Installation du logiciel..."
Install_Drivers = "Installation des pilotes de l'appareil..."
Write_Register_Info = "Enregistrement du logiciel..."
Install_Finish = "L'installation est terminée."
UnInstall_Backup_Files = "Sauvegarde de vos paramètres..."
Clean_Reister_Info = "Suppression des informations d'enregistrement..."
Uninstall_Drivers = "Suppression des pilotes de l'appareil..."
UnInstall_Software = "Suppression du logiciel..."
UnInstall_Finish = "Le logiciel a été supprimé."

-- Failed installation
Install_Failed = "L'installation a échoué."
Install_Error_CreateFolder = "Le dossier d'installation n'a pas pu être créé :"
Install_Error_CopySetup = "Les fichiers d'installation n'ont pas pu être copiés dans :"
Install_Error_CopyPayload = "Les fichiers du produit n'ont pas pu être copiés dans :"
Install_Error_Unpack = "L'archive du produit n'a pas pu être décompressée :"
Install_Error_Removed = "L'installation s'est arrêtée et a supprimé ce qu'elle avait copié. Vérifiez l'espace disque libre\net qu'aucun autre programme n'utilise ces fichiers, puis relancez l'installation."
Install_Error_RunAgain = "L'installation s'est arrêtée. Vérifiez l'espace disque libre et qu'aucun autre programme n'utilise\nces fichiers, puis relancez l'installation pour la terminer."
Install_Error_StartWork = "L'installation n'a pas pu démarrer. Fermez les autres programmes et réessayez."
