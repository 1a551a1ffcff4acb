-- 繁體中文安裝精靈文字（UTF-8）。僅限簡單指派：本檔案在不載入任何程式庫的情況下執行。

-- 語言清單中顯示的語言名稱
en = "英文"
cn = "簡體中文"
zh_TW = "繁體中文"
ru = "俄文"
fr = "法文"
tr = "土耳其文"

Font = "PMingLiU"

-- 選項頁資料夾選擇框的標題
Browse_Folder_Title = "瀏覽資料夾"

-- 按鈕
NextSetp = "下一步"
Install_Back = "上一步"
Cancel = "取消"
Install_Quit = "結束"
Finish = "完成"
OK = "確定"

-- 訊息
Install_Dir_Invalid = "無法使用此目的資料夾，請選擇其他資料夾。"
-- Why a destination folder cannot be used (one short line under the path), and the start-up
-- message for a configuration that cannot be used
Install_Dir_Empty = "請輸入安裝資料夾。"
Install_Dir_NotFull = "請輸入完整路徑：磁碟機 (C:\\...) 或網路共用 (\\\\server\\share\\...)。"
Install_Dir_BadName = "路徑中的資料夾名稱為空、為 \".\" 或 \"..\"，或以點或空格結尾。"
Install_Dir_BadChar = "路徑不能包含：%s"
Install_Dir_TooLong = "路徑太長（最多 %d 個字元）。"
Install_Dir_InSetup = "安裝資料夾不能位於安裝程式資料夾內。"
Install_Dir_NotEnough = "此磁碟機可用空間不足（需要 200 MB）。"
Install_Dir_NoDrive = "無法存取此資料夾所在的磁碟機。"
Config_Error = "安裝程式無法啟動：其設定已損毀或不完整。"

-- 步驟指示
Welcome_Label = "歡迎"
OptionIcon_Label = "選項"
Install_Label = "安裝"
UnInstall_Label = "解除安裝"
Finish_Label = "完成"

-- 歡迎頁
Software_Install_Description = "Parvel Mobile Suite"
Software_Install_Description1 = "適用於您的手機及其數據連線的軟體。"
License = "授權合約\n\n安裝本軟體前，請詳細閱讀本合約。\n\n1. Kestrelmark Devices Ltd. 授予您在隨附裝置上安裝及使用本軟體的非專屬權利。\n2. 您不得出售、出租或修改本軟體，除備份外不得複製本軟體。\n3. 本軟體依現狀提供，不附帶任何保證。Kestrelmark Devices Ltd. 對因使用本軟體所造成的任何損失概不負責。\n4. 解除安裝本軟體後，本合約即告終止。\n\n安裝本軟體即表示您接受上述條款。"
Licences_Tip = "我接受授權合約中的條款"
Software_Already_Install = "本電腦已安裝 Parvel Mobile Suite。"
CoverInstall_Label = "覆蓋安裝現有程式"
UnInstall_Menu = "解除安裝現有程式"

-- 選項頁
InstallOption_SelectDirLabel = "安裝到下列資料夾："
InstallOption_CreateDeskShortCut = "在桌面上建立捷徑"
InstallOption_CreateStartMenuShortcut = "在開始功能表中建立捷徑"
Is_Uninstall_Driver = "同時移除裝置驅動程式"
IS_Sure_Backup_Files = "解除安裝前備份我的設定"
Please_Plug_Device = "請先拔除裝置，然後繼續。"

-- 進度
Installing_Software = "正在安裝軟體..."
Install_Drivers = "正在安裝裝置驅動程式..."
Write_Register_Info = "正在註冊軟體..."
Install_Finish = "安裝已完成。"
UnInstall_Backup_Files = "正在備份您的設定..."
Clean_Reister_Info = "正在移除註冊資訊..."
Uninstall_Drivers = "正在移除裝置驅動程式..."
UnInstall_Software = "正在移除軟體..."
UnInstall_Finish = "軟體已解除安裝。"

-- Failed installation
Install_Failed = "安裝失敗。"
Install_Error_CreateFolder = "無法建立安裝資料夾："
Install_Error_CopySetup = "無法將安裝檔案複製到："
Install_Error_CopyPayload = "無法將產品檔案複製到："
Install_Error_Unpack = "無法解壓縮產品封存檔："
Install_Error_Removed = "安裝已停止，已移除本次複製的內容。請檢查磁碟可用空間，\n並確認沒有其他程式正在使用這些檔案，然後重新執行安裝程式。"
Install_Error_RunAgain = "安裝已停止。請檢查磁碟可用空間，並確認沒有其他程式正在使用這些檔案，\n然後重新執行安裝程式以完成安裝。"
Install_Error_StartWork = "安裝程式無法開始安裝。請關閉其他程式後再試一次。"
