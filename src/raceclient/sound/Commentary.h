// IRC2_CCommentary: the race commentator over the framework's sound manager. It adds the race
// client's file layout ("Sound/Comment/<language>/<event folder>" under the sound root), the
// language option, the events of "Sound/Comment/SoundEvents.xml" (or else of the client
// database's SoundEvents table), sentences naming a rider ("NAMES" folder) and the sentences of
// the stage's commentary triggers ("XMLSOUND" folder). The race sound (Sound.h) owns it and
// decides what to say.
#pragma once

#include "core/tools/Random.h"
#include "framework/sound/SoundManager.h"

#include <functional>
#include <string>
#include <vector>

class DBS_CDatabaseData;

class IRC2_CCommentary : public SoundManager
{
public:
    // The most name or trigger sentences of one kind ("-01" .. "-11" and "-01" .. "-03").
    static constexpr int s_iMaxNameFiles = 11;
    static constexpr int s_iMaxTriggerFiles = 3;
    static constexpr int s_iMaxDescriptions = 20;

    // The language folder of the language option: "ger", "esp", "rus", "eng", "fra".
    static const char* s_fn_szLanguage(int _iOption);
    // A rider's sound name as files spell it: blanks, punctuation and 'è' taken out, at most
    // 1023 characters.
    static std::string s_fn_strCleanSoundName(const std::string& _strName);
    // The number of consecutive files folder/prefix + "-01.ogg", "-02.ogg", ... (at most _iMax).
    static int s_fn_iCountFiles(const std::string& _strFolder, const std::string& _strPrefix, int _iMax);
    // The event whose name row a rider-name sentence of event _iEvent uses.
    static int s_fn_iNameRow(int _iEvent);

    // Loads the events from the root's "Sound/Comment/SoundEvents.xml", or else from the client
    // database's table (none: no events).
    IRC2_CCommentary(Sound_Multi_API* _poDevice, DBS_CDatabaseData* _poDatabase, const std::string& _strRoot,
                     int _iLanguageOption);
    ~IRC2_CCommentary() override;

    // Closes the name and trigger sentences, forgets the device, then releases the events.
    void m_fn_vShutdown();
    int m_fn_iLoadSoundEventsFromFile();
    int m_fn_iLoadSoundEventsFromDatabase();
    // Row _iIndex (from 1) of the SoundEvents table as event _iIndex.
    int LoadEventFromDatabase(int _iIndex, void* _pSource) override;

    // Requests without a sentence choice; integers become the request's data.
    int m_fn_iQueue2D(int _iEvent);
    int m_fn_iQueue2D(int _iEvent, int _iParameter);
    int m_fn_iQueue2D(int _iEvent, int _iParameter1, int _iParameter2);
    // The step of each frame on the commentary's own clock (seconds of the steady clock).
    void m_fn_vUpdate();
    // A trigger's sentence: 1 when a stream started.
    int m_fn_iPlayTriggerSentence(const std::string& _strName);

    // "Sound/Comment/" + language + "/" + sub-folder, under the root.
    std::string m_fn_strCommentFolder(const std::string& _strSubFolder) const;
    void m_fn_vSetLimit(int _iLimit) { m_iLimit = _iLimit; }
    int m_fn_iGetLimit() const { return m_iLimit; }
    const std::string& m_fn_strGetLanguage() const { return m_strLanguage; }
    const std::string& m_fn_strGetNameStream() const { return m_strNameStream; }
    const std::string& m_fn_strGetTriggerStream() const { return m_strTriggerStream; }
    DBS_CDatabaseData* m_fn_poGetDatabase() const { return m_poDatabase; }
    // Replaces the clock (seconds); tests step it by hand.
    void m_fn_vSetClock(std::function<double()> _fnClock) { m_fnClock = std::move(_fnClock); }

    // ---- The sound manager's operations ----
    CRandom* GetRandomGenerator() override { return &m_oRandom; }
    std::string GetSentenceExtension() override { return "ogg"; }
    int IsCustomEvent(const SoundRequest& _roRequest) override;
    int PlayCustomEvent(const SoundRequest& _roRequest, float* _pfDuration) override;
    bool ResolveVariable(const std::string& _strVariable, const std::vector<std::string>& _roData,
                         std::string& _rstrFolder1, std::string& _rstrName1, std::string& _rstrFolder2,
                         std::string& _rstrName2) override;
    std::string GetEventFolder(const std::string& _strEventName) override { return m_fn_strCommentFolder(_strEventName); }
    Sound_Multi_API* GetActiveDevice() override { return m_poDevice; }
    Sound_Multi_API* GetDevice() override { return m_poDevice; }

protected:
    // The rider's sound name, or his name when it has none (client database).
    virtual std::string m_fn_strGetRiderSoundName(int _iRiderID);
    // The name of event _iEvent's row ("SoundEvents.Name"), or the loaded event's name.
    virtual std::string m_fn_strGetEventName(int _iEvent);

private:
    // Closes a sentence stream kept by name and empties the name.
    void m_fn_vCloseStream(std::string& _rstrStream);
    // Opens folder/name as a stream and plays it: true when it plays (else it is closed).
    bool m_fn_bPlayStream(const std::string& _strFolder, const std::string& _strName);

    Sound_Multi_API* m_poDevice;
    int m_iLimit = 8;
    CRandom m_oRandom;
    double m_dLastUpdate = 0.0;
    std::string m_strNameStream;
    std::string m_strTriggerStream;
    DBS_CDatabaseData* m_poDatabase;
    std::string m_strRoot;
    std::string m_strLanguage;
    std::function<double()> m_fnClock;
};
