// Getting the product files into the destination: plain payload files, the two archives unpacked in
// place, the setup folder as the installed copy's "Uninstall" folder, and the rebuilt update library.
#include "install/engine/install_engine.h"

#include "install/app/run_state.h"
#include "install/engine/access_rules.h"
#include "install/engine/file_helpers.h"
#include "install/engine/product_folder.h"
#include "common/trace_line.h"

namespace {

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int RunArchiver(const wchar_t* operation, const std::wstring& base, const std::wstring& params) {
    const std::wstring archiver = base + L"Uninstall\\7z.exe";
    TraceLine(L"%s:: %s, %s", operation, archiver.c_str(), params.c_str());
    return helpers::RunCommand(base + L"Uninstall\\", archiver, params, 1);
}

} // namespace

int Unzip_files(const std::wstring& base, const std::wstring& archive, const std::wstring& target) {
    return RunArchiver(L"Unzip_files", base, L" -y x \"" + archive + L"\" -o\"" + target + L"\"");
}

int Zip_files(const std::wstring& base, const std::wstring& archive, const std::wstring& source) {
    return RunArchiver(L"Zip_files", base, L" -y a \"" + archive + L"\" \"" + source + L"\"");
}

// The installed copy's "Uninstall" folder: the whole setup folder.
bool InstallEngine::copySetupFolder() {
    const std::wstring uninstall = m_dst_path + L"Uninstall\\";
    step(L"CopySetupFolder");
    if (!helpers::CreatePath(uninstall) || !helpers::CopyTree(*this, m_src_path, uninstall)) {
        fail(L"Install_Error_CopySetup", uninstall);
        return false;
    }
    return true;
}

// An archive is part of the product: a missing one, or an archiver that does not end with 0 (damaged
// archive, full disk, a file it cannot write), stops the installation.
bool InstallEngine::unpackArchive(const wchar_t* name) {
    const std::wstring archive = m_dst_path + name;
    step(name);
    if (!FileExists(archive)) {
        TraceLine(L"[ExtractPayload]archive missing: %s", archive.c_str());
        fail(L"Install_Error_Unpack", archive);
        return false;
    }
    const int exitCode = Unzip_files(m_dst_path, archive, m_dst_path);
    if (exitCode != 0) {
        TraceLine(L"[ExtractPayload]archiver ended with %d: %s", exitCode, archive.c_str());
        fail(L"Install_Error_Unpack", archive);
        return false;
    }
    helpers::DeleteFile(archive);
    return true;
}

int InstallEngine::ExtractPayload() {
    if (InstallFlag == 0) {
        // The work folder gets the launcher, so finish can start it once the root is gone. Without an
        // install root the name would be taken relative to the current folder.
        if (!m_src_path.empty())
            helpers::CopyOneFile(m_src_path + L"Uninstall\\Uninstall.exe", m_dst_path + L"Uninstall.exe");
        return 1;
    }
    if (InstallFlag != 1 && InstallFlag != 2)
        return 1;

    const std::wstring payload = m_src_path + L"..\\data\\";
    const std::wstring uninstall = m_dst_path + L"Uninstall\\";
    if (IsSameOrInside(m_dst_path, m_src_path) || IsSameOrInside(m_dst_path, payload)) {
        TraceLine(L"[ExtractPayload]destination inside the setup medium, nothing copied: %s",
                  m_dst_path.c_str());
        fail(L"Install_Error_CopyPayload", m_dst_path);
        return 0;
    }
    // The setup folder first: from then on the copy has an uninstaller, and a fresh install records
    // itself at once, so that a run that ends here (power cut, task manager) leaves a recorded copy that
    // setup covers or the uninstall command removes, never an unrecorded one.
    if (!copySetupFolder())
        return 0;
    if (InstallFlag == 1) {
        step(L"write_record");
        m_record_written = write_record() == 1;
    }
    step(L"CopyPayload");
    if (!helpers::CopyTree(*this, payload, m_dst_path)) {
        fail(L"Install_Error_CopyPayload", m_dst_path);
        return 0;
    }
    if (!unpackArchive(L"Dataw.zdata") || !unpackArchive(L"Data.zdata"))
        return 0;

    step(L"GrantEveryoneAccess");
    helpers::GrantEveryoneAccess(m_dst_path);
    CloseElevatedItems(m_dst_path);

    const std::wstring archiverCopy = m_dst_path + L"RunEnv\\7z\\";
    helpers::CreatePath(archiverCopy);
    helpers::CopyOneFile(uninstall + L"7z.exe", archiverCopy + L"7z.exe");
    helpers::CopyOneFile(uninstall + L"7z.dll", archiverCopy + L"7z.dll");
    return 1;
}

int InstallEngine::BuildUpdateLibrary() {
    const std::wstring library = m_dst_path + L"Bin\\" + L"library.zip";
    const std::wstring staging = m_dst_path + L"MainFrame";
    const std::wstring module = m_dst_path + L"module";
    const std::wstring updater =
        m_dst_path +
        L"RunEnv\\PlugIn\\PlugXParvel_AutoUpdate\\src\\updatePkgInstaller\\UpdatePackageInstaller.pyc";

    helpers::CopyTree(*this, library, staging);
    if (helpers::IsDirectory(module)) {
        helpers::CopyTree(*this, module, staging);
        helpers::delete_dir(*this, module);
    }
    if (FileExists(updater))
        helpers::CopyOneFile(updater, staging + L"\\UpdatePackageInstaller.pyc");
    helpers::delete_dir(*this, library);
    Zip_files(m_dst_path, library, staging + L"\\*");

    // Without an archive the staged files are the only copy of the library: keep them as the library
    // folder (the product reads a folder of that name as well) instead of deleting them.
    if (!FileExists(library) && !helpers::IsDirectory(library)) {
        TraceLine(L"[BuildUpdateLibrary]no archive made, library kept as a folder: %s", library.c_str());
        if (MoveFileW(staging.c_str(), library.c_str())) {
            OpenToEveryone(library); // made after the grant, in a folder that may hold closed programs
            return 1;
        }
    }
    helpers::delete_dir(*this, staging);
    OpenToEveryone(library);
    return 1;
}
