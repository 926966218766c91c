/*
 * Shows the settings pages one after another as modal dialogs until a page leaves a page number
 * outside 1..3. Each page gets the shared settings, water model and readme path once. Before it is
 * shown, it also gets the current page number and path. The number and path it leaves behind
 * choose the next page and feed it.
 */
#include "gui/project/SettingsWizard.h"

#include "gui/project/ProjectSettingsDlg1.h"
#include "gui/project/ProjectSettingsDlg1A.h"
#include "gui/project/ProjectSettingsDlg2.h"

namespace ostrel::gui {

namespace {
PageHook g_pageHook = nullptr;
}

void SetWizardPageHook(PageHook hook) { g_pageHook = hook; }

int RunSettingsWizard(QWidget* parent, ProjectSettings& settings, std::string& path,
                      WaterModel& waterModel, const QString& readmePath) {
    CProjectSettingsDlg1 page1(parent);
    CProjectSettingsDlg1A page2(parent);
    CProjectSettingsDlg2 page3(parent);
    CProjectSettingsPage* pages[3] = {&page1, &page2, &page3};
    for (CProjectSettingsPage* page : pages) {
        page->m_pSettings = &settings;
        page->m_pWaterModel = &waterModel;
        page->m_strReadmePath = readmePath;
    }
    // The caller's path is written back only after the loop ends; each page starts from the path
    // the page before it left.
    std::string pathCopy = path;
    int pageNumber = 1;
    while (pageNumber >= 1 && pageNumber <= 3) {
        CProjectSettingsPage& page = *pages[pageNumber - 1];
        page.m_nPage = pageNumber;
        page.m_strSettingsPath = pathCopy;
        // The hook runs after the page's fields are set and before exec, so it sees what the page
        // will show.
        if (g_pageHook) g_pageHook(page);
        page.exec();
        pageNumber = page.m_nPage;
        pathCopy = page.m_strSettingsPath;
    }
    path = pathCopy;
    return pageNumber;
}

}  // namespace ostrel::gui
