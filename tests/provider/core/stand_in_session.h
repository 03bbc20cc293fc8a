// A session whose operations answer what a test sets, for exports whose operations belong to
// later parts of the provider. It is the real COrbelCvs (frame, parent window, remembered options
// and revision as built), with the operations an export hands its work to replaced.
#pragma once

#include "provider/core/advanced_get_options.h"
#include "provider/core/live_contexts.h"
#include "provider/core/message_box.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/session_value.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace exportstest {

struct ShownBox {
    std::string text;
    std::string caption;
    UINT style = 0;
};

class StandInSession : public COrbelCvs {
public:
    // A context the exports accept for as long as the session lives, as SccInitialize hands one out.
    StandInSession() { AddLiveContext(this); }
    ~StandInSession() { RemoveLiveContext(static_cast<IKwScc*>(this)); }
    StandInSession(const StandInSession&) = delete;
    StandInSession& operator=(const StandInSession&) = delete;

    // ---- what the operations answer
    std::deque<bool> onlineAnswers; // one per IsOnline call; empty: online
    std::deque<int> boxAnswers;     // one per box; empty: the style's default button
    std::map<std::string, std::string> options;
    std::map<std::string, std::string> sessionValues;
    std::set<std::string> existingModules;
    CStr projectPath;
    CStr projectUrlOfPath;
    LONG status = SCC_STATUS_CONTROLLED;
    bool fileStatusAnswer = false;
    bool differs = false;
    std::function<void()> onQueryInfo;    // runs inside QueryInfo (to throw, for instance)
    std::function<void()> onIsOnline;     // runs inside IsOnline (to fault, for instance)
    std::map<std::string, LONG> statusOf; // per path; others get status
    std::map<std::string, std::string> extendedText;
    std::deque<std::pair<std::string, LONG>> events;
    std::map<std::string, CStrList> listings; // ListDirectory and PopulateList per folder
    bool controlled = false;
    std::string workingCopyUrl, workingCopyRoot;
    std::map<std::string, CStrList> optionLists;

    // ---- what the operations were asked
    std::vector<std::string> calls;
    std::vector<ShownBox> boxes;
    std::vector<std::string> createdModules;
    std::vector<bool> fileStatusFromServer;
    std::vector<std::pair<bool, bool>> diffFlags;
    std::vector<const CAdvancedGetOptions*> getOptions; // compare only: may be gone after the call
    std::vector<std::string> getRevisions;              // the record's revision, "-" for none
    std::vector<CStrList> lists;
    CStr revision;
    int callsBegun = 0;
    int callsEnded = 0;

    bool BeginCall() override {
        ++callsBegun;
        return COrbelCvs::BeginCall();
    }
    bool EndCall() override {
        ++callsEnded;
        return COrbelCvs::EndCall();
    }
    bool IsOnline(bool force, CStr) override {
        calls.push_back(force ? "IsOnline(force)" : "IsOnline");
        if (onIsOnline)
            onIsOnline();
        if (onlineAnswers.empty())
            return true;
        bool answer = onlineAnswers.front();
        onlineAnswers.pop_front();
        return answer;
    }
    bool MessageBox(const char* text, const char* caption, UINT style, int* pressed) override {
        boxes.push_back({text, caption, style});
        int answer = 0;
        if (!boxAnswers.empty()) {
            answer = boxAnswers.front();
            boxAnswers.pop_front();
        } else {
            answer = (style & 0xF) == 4 ? 6 : 1;
        }
        if (pressed != nullptr)
            *pressed = answer;
        return true;
    }
    bool GetSessionValue(const char* name, CSessionValue& value) override {
        auto found = sessionValues.find(name);
        if (found == sessionValues.end())
            return false;
        value = CSessionValue(found->second.c_str());
        return true;
    }
    bool SetSessionValue(const char* name, const CSessionValue& value) override {
        sessionValues[name] = value.AsString();
        return true;
    }
    bool GetOption(const char* path, CStr& value) override {
        auto found = options.find(path);
        if (found == options.end() || found->second.empty())
            return false;
        value = found->second;
        return true;
    }
    bool GetProjectPath(CStr& path) override {
        path = projectPath;
        return true;
    }
    bool GetUrlOfPath(const char*, CStr& url) override {
        url = projectUrlOfPath;
        return !url.IsEmpty();
    }
    bool GetRepositoryRoot(const char*, CStr& root) override {
        root.Empty();
        return false;
    }
    bool ResolveModuleUrl(const char* url, CStr* resolved) override {
        bool found = existingModules.count(url) != 0;
        if (found && resolved != nullptr)
            *resolved = url;
        return found;
    }
    bool CreateModule(const char* parentUrl, const char* name) override {
        createdModules.push_back(std::string(parentUrl) + " + " + name);
        existingModules.insert(std::string(parentUrl) + "/" + name);
        return true;
    }
    void CanonicalizePath(CStr&, int) override {}
    bool SetRevision(const CStr& value) override {
        revision = value;
        return true;
    }
    bool QueryInfo(const char* path, LONG* out, bool) override {
        calls.push_back(std::string("QueryInfo ") + path);
        if (onQueryInfo)
            onQueryInfo();
        auto found = statusOf.find(path);
        *out = found != statusOf.end() ? found->second : status;
        return true;
    }
    bool GetExtendedStatusText(const char* path, CStr& text) override {
        text = extendedText[path];
        return true;
    }
    bool GetNextEvent(CStr& path, LONG* eventStatus, LONG* remaining) override {
        if (events.empty())
            return false;
        path = events.front().first;
        *eventStatus = events.front().second;
        events.pop_front();
        *remaining = static_cast<LONG>(events.size());
        return true;
    }
    bool QueryChanges(const char* path, DWORD* change) override {
        calls.push_back(std::string("QueryChanges ") + path);
        *change = SCC_CHANGE_DIFFERENT;
        return true;
    }
    bool ListDirectory(const char* url, CStrList& entries, bool recursive) override {
        calls.push_back(std::string("ListDirectory ") + url + (recursive ? " recursive" : ""));
        auto found = listings.find(url);
        if (found == listings.end())
            return false;
        entries = found->second;
        return true;
    }
    bool PopulateList(const char* folder, CStrList& entries, bool fetch, bool recursive) override {
        calls.push_back(std::string("PopulateList ") + folder + (fetch ? " fetch" : "") +
                        (recursive ? " recursive" : ""));
        auto found = listings.find(folder);
        if (found != listings.end())
            entries.insert(entries.end(), found->second.begin(), found->second.end());
        return true;
    }
    bool IsControlled(const char*) override { return controlled; }
    bool SetProject(const char* localPath, const char* url) override {
        calls.push_back(localPath == nullptr ? std::string("SetProject -")
                                             : std::string("SetProject ") + localPath + " " + url);
        return true;
    }
    bool GetUrlAndRoot(const char*, CStr& url, CStr& root) override {
        if (workingCopyUrl.empty())
            return false;
        url = workingCopyUrl;
        root = workingCopyRoot;
        return true;
    }
    bool PrepareWorkingCopy(const char* url, const char* folder) override {
        calls.push_back(std::string("PrepareWorkingCopy ") + url + " " + folder + " at " + revision);
        return true;
    }
    CStr NormalizeUrl(const char* address) override { return address; }
    bool SetUserName(const char* name) override {
        UserName = name;
        return true;
    }
    bool CreateRepository(const char* url) override {
        calls.push_back(std::string("CreateRepository ") + url);
        return false;
    }
    bool GetOptionList(const char* name, CStrList& items) override {
        items = optionLists[name];
        return true;
    }
    bool SetOptionList(const char* name, const CStrList& items) override {
        optionLists[name] = items;
        return true;
    }
    bool GetFileStatus(const char*, bool fromServer, CStr&) override {
        fileStatusFromServer.push_back(fromServer);
        return fileStatusAnswer;
    }
    bool DiffFile(const CStr&, bool ignoreCase, bool ignoreWhiteSpace, bool* out) override {
        diffFlags.emplace_back(ignoreCase, ignoreWhiteSpace);
        *out = differs;
        return true;
    }
    bool Get(const CStrList& paths, const CAdvancedGetOptions* record) override {
        calls.push_back("Get");
        lists.push_back(paths);
        getOptions.push_back(record);
        getRevisions.push_back(record != nullptr ? record->Revision : "-");
        return true;
    }
    bool Checkin(const CStrList& paths, const char*, bool, bool) override {
        calls.push_back("Checkin");
        lists.push_back(paths);
        return true;
    }
    bool Checkout(const CStrList& paths, const char*) override {
        calls.push_back("Checkout");
        lists.push_back(paths);
        return true;
    }
};

} // namespace exportstest
