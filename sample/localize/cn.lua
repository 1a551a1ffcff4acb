-- 简体中文安装向导文本（UTF-8）。仅限简单赋值：本文件在不加载任何库的情况下运行。

-- 语言列表中显示的语言名称
en = "英语"
cn = "简体中文"
zh_TW = "繁体中文"
ru = "俄语"
fr = "法语"
tr = "土耳其语"

Font = "SimSun"

-- 选项页文件夹选择框的标题
Browse_Folder_Title = "浏览文件夹"

-- 按钮
NextSetp = "下一步"
Install_Back = "上一步"
Cancel = "取消"
Install_Quit = "退出"
Finish = "完成"
OK = "确定"

-- 提示信息
Install_Dir_Invalid = "无法使用该目标文件夹，请选择其他文件夹。"
-- Why a destination folder cannot be used (one short line under the path), and the start-up
-- message for a configuration that cannot be used
Install_Dir_Empty = "请输入安装文件夹。"
Install_Dir_NotFull = "请输入完整路径：驱动器 (C:\\...) 或网络共享 (\\\\server\\share\\...)。"
Install_Dir_BadName = "路径中的文件夹名称为空、为 \".\" 或 \"..\"，或以点或空格结尾。"
Install_Dir_BadChar = "路径不能包含：%s"
Install_Dir_TooLong = "路径太长（最多 %d 个字符）。"
Install_Dir_InSetup = "安装文件夹不能位于安装程序文件夹内。"
Install_Dir_NotEnough = "该驱动器可用空间不足（需要 200 MB）。"
Install_Dir_NoDrive = "无法访问该文件夹所在的驱动器。"
Config_Error = "安装程序无法启动：其配置已损坏或不完整。"

-- 步骤指示
Welcome_Label = "欢迎"
OptionIcon_Label = "选项"
Install_Label = "安装"
UnInstall_Label = "卸载"
Finish_Label = "完成"

-- 欢迎页
Software_Install_Description = "Parvel Mobile Suite"
Software_Install_Description1 = "适用于您的手机及其数据连接的软件。"
License = "许可协议\n\n安装本软件前，请仔细阅读本协议。\n\n1. Kestrelmark Devices Ltd. 授予您在随附设备上安装和使用本软件的非独占权利。\n2. 您不得出售、出租或修改本软件，除备份外不得复制本软件。\n3. 本软件按现状提供，不附带任何担保。Kestrelmark Devices Ltd. 对因使用本软件造成的任何损失不承担责任。\n4. 卸载本软件后，本协议即告终止。\n\n安装本软件即表示您接受上述条款。"
Licences_Tip = "我接受许可协议中的条款"
Software_Already_Install = "本计算机上已安装 Parvel Mobile Suite。"
CoverInstall_Label = "覆盖安装现有程序"
UnInstall_Menu = "卸载现有程序"

-- 选项页
InstallOption_SelectDirLabel = "安装到以下文件夹："
InstallOption_CreateDeskShortCut = "在桌面上创建快捷方式"
InstallOption_CreateStartMenuShortcut = "在开始菜单中创建快捷方式"
Is_Uninstall_Driver = "同时卸载设备驱动程序"
IS_Sure_Backup_Files = "卸载前备份我的设置"
Please_Plug_Device = "请先拔出设备，然后继续。"

-- 进度
Installing_Software = "正在安装软件..."
Install_Drivers = "正在安装设备驱动程序..."
Write_Register_Info = "正在注册软件..."
Install_Finish = "安装已完成。"
UnInstall_Backup_Files = "正在备份您的设置..."
Clean_Reister_Info = "正在删除注册信息..."
Uninstall_Drivers = "正在卸载设备驱动程序..."
UnInstall_Software = "正在删除软件..."
UnInstall_Finish = "软件已卸载。"

-- Failed installation
Install_Failed = "安装失败。"
Install_Error_CreateFolder = "无法创建安装文件夹："
Install_Error_CopySetup = "无法将安装文件复制到："
Install_Error_CopyPayload = "无法将产品文件复制到："
Install_Error_Unpack = "无法解压产品归档："
Install_Error_Removed = "安装已停止，已删除本次复制的内容。请检查磁盘剩余空间，\n并确认没有其他程序正在使用这些文件，然后重新运行安装程序。"
Install_Error_RunAgain = "安装已停止。请检查磁盘剩余空间，并确认没有其他程序正在使用这些文件，\n然后重新运行安装程序以完成安装。"
Install_Error_StartWork = "安装程序无法开始安装。请关闭其他程序后重试。"
