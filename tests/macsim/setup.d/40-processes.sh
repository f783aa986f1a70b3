# The stock process table (lib/procs.sh): launchd as pid 1, the processes that launchd's jobs
# name in the launchctl fake's stock state under those pids, the rest of what killall can
# reach, and coreaudiod. The user's own processes carry the sandbox user's login name.
. /opt/macsim/lib/fake.sh
. /opt/macsim/lib/tools.sh
. /opt/macsim/lib/procs.sh
login=$(fake_user)
[ "$login" = root ] && login=tester
cs=/System/Library/CoreServices
pf=/System/Library/PrivateFrameworks
{
    # pid ppid user nice %cpu rss cputime comm [args]
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' \
        1 0 root 0 0.1 14080 61523 /sbin/launchd /sbin/launchd \
        188 1 root 0 0.2 7312 2874 /usr/sbin/mDNSResponder /usr/sbin/mDNSResponder \
        231 1 root 0 0.0 9120 1510 $pf/CoreAnalytics.framework/Support/analyticsd \
        $pf/CoreAnalytics.framework/Support/analyticsd \
        256 1 root 0 1.3 11904 731 /usr/sbin/coreaudiod /usr/sbin/coreaudiod \
        298 1 root 0 0.0 6528 402 $pf/GeoAnalytics.framework/Versions/A/geoanalyticsd \
        $pf/GeoAnalytics.framework/Versions/A/geoanalyticsd
    [ "$(fake_profile_fact touchbar)" = yes ] &&
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' \
            590 1 "$login" 0 0.3 18176 1203 /usr/libexec/TouchBarServer /usr/libexec/TouchBarServer
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' \
        604 1 "$login" 0 0.1 31744 955 $cs/SystemUIServer.app/Contents/MacOS/SystemUIServer \
        $cs/SystemUIServer.app/Contents/MacOS/SystemUIServer \
        612 1 "$login" 0 0.4 96256 4210 $cs/Dock.app/Contents/MacOS/Dock $cs/Dock.app/Contents/MacOS/Dock \
        640 1 "$login" 0 0.6 151552 8830 $cs/Finder.app/Contents/MacOS/Finder $cs/Finder.app/Contents/MacOS/Finder \
        655 1 "$login" 0 0.2 83968 2120 $cs/NotificationCenter.app/Contents/MacOS/NotificationCenter \
        $cs/NotificationCenter.app/Contents/MacOS/NotificationCenter \
        671 1 "$login" 0 0.1 60416 1433 $cs/Spotlight.app/Contents/MacOS/Spotlight \
        $cs/Spotlight.app/Contents/MacOS/Spotlight \
        702 1 "$login" 5 3.2 211968 18840 $pf/MediaAnalysis.framework/Versions/A/mediaanalysisd \
        $pf/MediaAnalysis.framework/Versions/A/mediaanalysisd \
        733 1 "$login" 5 1.8 174080 12002 $pf/PhotoAnalysis.framework/Versions/A/Support/photoanalysisd \
        "$pf/PhotoAnalysis.framework/Versions/A/Support/photoanalysisd --user-session" \
        748 1 "$login" 0 0.0 40960 611 $pf/AssistantServices.framework/assistantd \
        $pf/AssistantServices.framework/assistantd \
        760 1 "$login" 0 0.0 35840 702 /usr/libexec/duetexpertd /usr/libexec/duetexpertd \
        781 1 "$login" 5 0.7 65536 3310 /usr/libexec/knowledgeconstructiond /usr/libexec/knowledgeconstructiond \
        795 1 "$login" 5 0.3 45056 1277 /usr/libexec/spotlightknowledged /usr/libexec/spotlightknowledged
} >"$PROC_TABLE"
