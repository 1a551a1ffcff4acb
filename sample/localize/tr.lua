-- Kurulum sihirbazının Türkçe metinleri (UTF-8). Yalnızca basit atamalar: dosya hiçbir kitaplık
-- açılmadan çalıştırılır.

-- Dil seçim kutusunda gösterilen dil adları
en = "İngilizce"
cn = "Çince (Basitleştirilmiş)"
zh_TW = "Çince (Geleneksel)"
ru = "Rusça"
fr = "Fransızca"
tr = "Türkçe"

Font = "Tahoma"

-- Seçenekler sayfasındaki klasör seçme penceresinin başlığı
Browse_Folder_Title = "Bir klasör seçin"

-- Düğmeler
NextSetp = "İleri"
Install_Back = "Geri"
Cancel = "İptal"
Install_Quit = "Çıkış"
Finish = "Son"
OK = "Tamam"

-- İletiler
Install_Dir_Invalid = "Bu hedef klasör kullanılamaz. Lütfen başka bir klasör seçin."
-- Why a destination folder cannot be used (one short line under the path), and the start-up
-- message for a configuration that cannot be used
Install_Dir_Empty = "Kurulum klasörünü girin."
Install_Dir_NotFull = "Tam bir yol girin: sürücü (C:\\...) veya paylaşım (\\\\server\\share\\...)."
Install_Dir_BadName = "Bir klasör adı boş, \".\" veya \"..\" ya da nokta veya boşlukla bitiyor."
Install_Dir_BadChar = "Yol şu karakterleri içeremez: %s"
Install_Dir_TooLong = "Yol çok uzun (en fazla %d karakter)."
Install_Dir_InSetup = "Klasör, kurulum klasörünün içinde olamaz."
Install_Dir_NotEnough = "Bu sürücüde yeterli boş alan yok (200 MB gerekli)."
Install_Dir_NoDrive = "Bu klasörün sürücüsüne erişilemiyor."
Config_Error = "Kurulum başlatılamıyor: yapılandırması bozuk veya eksik."

-- Adımlar
Welcome_Label = "Hoş geldiniz"
OptionIcon_Label = "Seçenekler"
Install_Label = "Kurulum"
UnInstall_Label = "Kaldırma"
Finish_Label = "Son"

-- Karşılama sayfası
Software_Install_Description = "Parvel Mobile Suite"
Software_Install_Description1 = "Telefonunuz ve veri bağlantınız için yazılım."
License = "Lisans sözleşmesi\n\nYazılımı kurmadan önce lütfen bu sözleşmeyi dikkatle okuyun.\n\n1. Kestrelmark Devices Ltd., bu yazılımı birlikte verildiği cihazla kurma ve kullanma konusunda size münhasır olmayan bir hak tanır.\n2. Yazılımı satamaz, kiralayamaz veya değiştiremezsiniz; yedekleme dışında kopyalayamazsınız.\n3. Yazılım hiçbir garanti olmaksızın olduğu gibi sunulur. Kestrelmark Devices Ltd., kullanımından doğan hiçbir zarardan sorumlu değildir.\n4. Bu sözleşme, yazılımı kaldırdığınızda sona erer.\n\nYazılımı kurarak bu koşulları kabul etmiş olursunuz."
Licences_Tip = "Lisans sözleşmesinin koşullarını kabul ediyorum"
Software_Already_Install = "Parvel Mobile Suite bu bilgisayarda zaten kurulu."
CoverInstall_Label = "Mevcut kopyanın üzerine yeniden kur"
UnInstall_Menu = "Mevcut kopyayı kaldır"

-- Seçenekler sayfası
InstallOption_SelectDirLabel = "Bu klasöre kur:"
InstallOption_CreateDeskShortCut = "Masaüstünde kısayol oluştur"
InstallOption_CreateStartMenuShortcut = "Başlat menüsünde kısayollar oluştur"
Is_Uninstall_Driver = "Cihaz sürücülerini de kaldır"
IS_Sure_Backup_Files = "Kaldırmadan önce ayarlarımı yedekle"
Please_Plug_Device = "Devam etmeden önce lütfen cihazı çıkarın."

-- İlerleme
Installing_Software = "Yazılım kuruluyor..."
Install_Drivers = "Cihaz sürücüleri kuruluyor..."
Write_Register_Info = "Yazılım kaydediliyor..."
Install_Finish = "Kurulum tamamlandı."
UnInstall_Backup_Files = "Ayarlarınız yedekleniyor..."
Clean_Reister_Info = "Kayıt bilgileri siliniyor..."
Uninstall_Drivers = "Cihaz sürücüleri kaldırılıyor..."
UnInstall_Software = "Yazılım kaldırılıyor..."
UnInstall_Finish = "Yazılım kaldırıldı."

-- Failed installation
Install_Failed = "Kurulum başarısız oldu."
Install_Error_CreateFolder = "Kurulum klasörü oluşturulamadı:"
Install_Error_CopySetup = "Kurulum dosyaları şuraya kopyalanamadı:"
Install_Error_CopyPayload = "Ürün dosyaları şuraya kopyalanamadı:"
Install_Error_Unpack = "Ürün arşivi açılamadı:"
Install_Error_Removed = "Kurulum durdu ve kopyaladıklarını kaldırdı. Boş disk alanını ve bu dosyaları başka bir\nprogramın kullanmadığını denetleyip kurulumu yeniden çalıştırın."
Install_Error_RunAgain = "Kurulum durdu. Boş disk alanını ve bu dosyaları başka bir programın kullanmadığını\ndenetleyip kurulumu tamamlamak için yeniden çalıştırın."
Install_Error_StartWork = "Kurulum başlatılamadı. Diğer programları kapatıp yeniden deneyin."
