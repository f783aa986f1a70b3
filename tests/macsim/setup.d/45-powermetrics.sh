# The stock scenario of the powermetrics fake for the profile's chip: its clusters with their
# CPUs and frequency steps, and three samples that repeat in turn.
. /opt/macsim/lib/fake.sh
. /opt/macsim/lib/tools.sh
dir=$(tool_dir powermetrics)
e_steps="600 912 1284 1752 2004 2256 2424"
p_steps="660 924 1188 1452 1704 1968 2208 2400 2568 2724 2868 2988 3096 3204 3324 3408 3504"
case "$(fake_profile_fact chip)" in
"Apple M1")
    e_steps="600 972 1332 1704 2064"
    p_steps="600 828 1056 1284 1500 1728 1956 2184 2388 2592 2772 2988 3096 3144 3204"
    ;;
esac
{
    echo "layout modern"
    echo "cluster E-Cluster 4 $e_steps"
    if [ "$(fake_profile_fact chip)" = "Apple M2 Max" ]; then
        echo "cluster P0-Cluster 4 $p_steps"
        echo "cluster P1-Cluster 4 $p_steps"
        echo "sample 0 E-Cluster 1180 37.25 55 3.5 .07 41"
        echo "sample 0 P0-Cluster 702 3.11 100"
        echo "sample 0 P1-Cluster 0 0"
        echo "sample 1 E-Cluster 1312 60 20 10 10 60"
        echo "sample 1 P0-Cluster 2064 40 10 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 90"
        echo "sample 1 P1-Cluster 702 1.5 100"
        echo "sample 2 E-Cluster 972 12 80 20"
        echo "sample 2 P0-Cluster 3504 97.31 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 100"
        echo "sample 2 P1-Cluster 1188 8 0 0 100"
    else
        echo "cluster P-Cluster 4 $p_steps"
        echo "sample 0 E-Cluster 1180 37.25 55 3.5 .07 41"
        echo "sample 0 P-Cluster 702 3.11 100"
        echo "sample 1 E-Cluster 1312 60 20 10 10 60"
        echo "sample 1 P-Cluster 2064 40 10 0 0 0 90"
        echo "sample 2 E-Cluster 972 12 80 20"
        echo "sample 2 P-Cluster 3204 97.31 0 0 0 0 0 0 0 0 0 0 0 0 0 100"
    fi
} >"$dir/scenario"
