#!/usr/bin/env bash
# Fills content/ with the pictures the content server offers the game: photographs
# and paintings from Debian packages whose licences allow passing them on, and
# illustrations drawn here with ImageMagick where no packaged photograph fits
# (architecture, vehicles). Also draws the pictures of our promotions (content/promo/
# <package>/image.jpg and icon.png, beside the tracked promo.json) and of the house
# ads (content/ads/house-N.jpg, listed in the tracked ads.json). Writes
# content/CREDITS.md with each picture's source, author and licence.
#
# Idempotent: pictures already in place are kept; --force makes them again.
# Installs the picture packages (and ImageMagick) when they are missing, so run
# it as root or with sudo on a fresh Debian 12.
set -euo pipefail
cd "$(dirname "$0")/.."

CONTENT=content
FORCE=0
case "${1:-}" in
  --force) FORCE=1 ;;
  "") ;;
  *) echo "usage: $0 [--force]" >&2; exit 2 ;;
esac

PACKAGES=(imagemagick mate-backgrounds ukui-wallpapers lomiri-wallpapers-16.04 lomiri-wallpapers-20.04
          fonts-roboto-unhinted fonts-dejavu-core)

install_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "[content] picture packages are installed"
    return
  fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "[content] installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The photographs and paintings, one a line:
#   folder | file | package | original | crop (WxH+X+Y of the original, or -) | author | licence
# Licences as each package's /usr/share/doc/<package>/copyright states them.
# Portrait and square originals are cropped to a landscape part, which suits the board.
PHOTOS='
1-other|bird-and-lamps.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/free_by_Peter_Nerlich.jpg|-|Peter Nerlich, 2018|CC-BY-SA-4.0
1-other|clock.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/greentock_by_Peter_Nerlich.jpg|-|Peter Nerlich, 2018|CC-BY-SA-4.0
1-other|fig-in-a-bowl.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/Picture_0B_by_freespace.jpg|-|Trevor "Freespace", 2018|CC-BY-4.0
1-other|milky-way-over-the-sea.jpg|lomiri-wallpapers-20.04|/usr/share/backgrounds/Infinite-Sea_by_Aury88.jpg|4096x2560+0+900|Aury88, 2019|CC-BY-SA-3.0
1-other|paint-brushes.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/Picture_1A_by_freespace.jpg|-|Trevor "Freespace", 2018|CC-BY-4.0
1-other|calla-lily.jpg|ukui-wallpapers|/usr/share/backgrounds/calla.png|-|Ubuntu Kylin community contributors, 2013-2020|CC-BY-SA-3.0
1-other|ribbons.jpg|ukui-wallpapers|/usr/share/backgrounds/rhythm.jpg|-|Ubuntu Kylin community contributors, 2013-2020|CC-BY-SA-3.0
1-other|water-drop.jpg|mate-backgrounds|/usr/share/backgrounds/mate/nature/Aqua.jpg|-|Charles Barbin, 2008|GPL-2+
2-nature|dandelions.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg|-|Clemens Engelhardt, 2018|CC0-1.0
2-nature|dune-grass.jpg|mate-backgrounds|/usr/share/backgrounds/mate/nature/Dune.jpg|-|Marco Cogoni, 2007; Hylke Bons, 2008|GPL-2+
2-nature|forest-stream.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/life_by_Aitzol_Berasategi.jpg|-|Aitzol Berasategi, 2018|CC-BY-4.0
2-nature|garden-flower.jpg|mate-backgrounds|/usr/share/backgrounds/mate/nature/Garden.jpg|-|Charles Barbin, 2008|GPL-2+
2-nature|marigold.jpg|mate-backgrounds|/usr/share/backgrounds/mate/nature/FreshFlower.jpg|-|Jens Ansorg, 2005|GPL-2+
2-nature|mountain-meadow.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/aitzgorri_by_Aitzol_Berasategi.jpg|-|Aitzol Berasategi, 2018|CC-BY-4.0
2-nature|mountain-sunset.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg|-|Aitzol Berasategi, 2018|CC-BY-4.0
2-nature|picos-de-europa.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg|-|Aitzol Berasategi, 2018|CC-BY-4.0
2-nature|rain-drops.jpg|mate-backgrounds|/usr/share/backgrounds/mate/nature/RainDrops.jpg|-|"blackcombwhistler07", 2008|GPL-2+
2-nature|yellow-flower.jpg|mate-backgrounds|/usr/share/backgrounds/mate/nature/YellowFlower.jpg|-|Charles Barbin, 2008|GPL-2+
3-architecture|bridge-cables.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg|-|Sander Klootwijk, 2018|CC-BY-SA-4.0
4-animals|dragonfly.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/Dragonfly_by_Bolly.jpg|-|"Bolly", 2018|CC-BY-SA-4.0
4-animals|elephants.jpg|mate-backgrounds|/usr/share/backgrounds/mate/abstract/Elephants.jpg|-|Wyng Stancikaite, 2020|GPL-2+
4-animals|goldfish.jpg|ukui-wallpapers|/usr/share/backgrounds/goldfish.png|-|Ubuntu Kylin community contributors, 2013-2020|CC-BY-SA-3.0
4-animals|ladybird.jpg|mate-backgrounds|/usr/share/backgrounds/mate/nature/LadyBird.jpg|-|Charles Barbin, 2008|GPL-2+
4-animals|mouse.jpg|ukui-wallpapers|/usr/share/backgrounds/the-mouse.jpg|-|Ubuntu Kylin community contributors, 2013-2020|CC-BY-SA-3.0
4-animals|nuthatch.jpg|lomiri-wallpapers-20.04|/usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg|-|Lukas Baubkus, 2021|CC-BY-SA-3.0
4-animals|spaniels.jpg|lomiri-wallpapers-16.04|/usr/share/backgrounds/friends_by_Aitzol_Berasategi.jpg|2056x1371+0+690|Aitzol Berasategi, 2018|CC-BY-4.0
'

# The illustrations drawn below: folder | file | scene function | what it shows
DRAWN='
3-architecture|aqueduct.jpg|scene_aqueduct|a two-tier stone aqueduct at sunset
3-architecture|canal-houses.jpg|scene_canal_houses|gabled canal houses with sailing boats
3-architecture|city-night.jpg|scene_city_night|a city skyline under the moon, mirrored in the water
3-architecture|city-sunset.jpg|scene_city_sunset|a city skyline at sunset, mirrored in the water
3-architecture|lighthouse.jpg|scene_lighthouse|a lighthouse on a cliff at dusk
5-vehicle|airliner.jpg|scene_airliner|an airliner over a sea of clouds at sunrise
5-vehicle|container-ship.jpg|scene_container_ship|a container ship and a tug in the harbour
5-vehicle|hot-air-balloons.jpg|scene_hot_air_balloons|hot-air balloons over fields
5-vehicle|sailing-regatta.jpg|scene_sailing_regatta|a sailing regatta at sunset
5-vehicle|steam-train.jpg|scene_steam_train|a steam train on a viaduct in the mountains
5-vehicle|street-cars.jpg|scene_street_cars|little cars in front of shops
'

# Our other games' promotions, one folder each under promo/ (promo.json is tracked):
#   package | promotional picture function | icon function | what they show
PROMOS='
com.pebblepine.jigsawtrails|promo_jigsaw|icon_jigsaw|Jigsaw Trails: a trail through green hills cut into jigsaw pieces, two lifted out; icon: one piece of it
com.pebblepine.letterlanterns|promo_lanterns|icon_lanterns|Letter Lanterns: glowing sky lanterns spelling WORD over night hills; icon: a lantern with an L
com.pebblepine.tidepoolsolitaire|promo_solitaire|icon_solitaire|Tidepool Solitaire: a fan of playing cards on a beach at sunset; icon: an ace and a card back
'
# The house ads of ads/ads.json, full-screen 1280x720: file | function | what it shows
HOUSE_ADS='
house-1.jpg|house_lanterns|Letter Lanterns: "Can you light every lantern?", PLAY FREE NOW
house-2.jpg|house_solitaire|Tidepool Solitaire: "Solitaire with a sea breeze", INSTALL FREE
house-3.jpg|house_studio|Pebble Pine Games: "More cosy games" with our three icons over a pine forest, SEE ALL GAMES
'

W=1920 H=1080
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# ---- Drawing kit: every scene is 1920x1080, built from layers. ----
# A vertical gradient in two parts: top colour, middle colour at row $6, bottom colour.
sky() { convert -size ${2}x$7 gradient:"$4-$5" \( -size ${2}x$(( $3 - $7 )) gradient:"$5-$6" \) -append +repage "$1"; }
# An MVG drawing from stdin on a transparent canvas (the policy forbids -draw @file, not mvg:).
layer() { { echo "viewbox 0 0 $2 $3"; cat; } > "$1.mvg"; convert -background none "mvg:$1.mvg" +repage "$1"; }
# Water below row $3 of picture $2: its mirror image, tinted, with ripples.
water() { # out top.png horizon_h water_h tint ripple_seed
  convert "$2" -flip -crop ${W}x$4+0+0 +repage -blur 0x2 -modulate 92,110 \
    \( -size ${W}x$4 xc:"$5" -alpha set -channel A -evaluate set 35% +channel \) -composite "$1.base.png"
  awk -v W=$W -v D=$4 -v S=$6 'BEGIN{srand(S); for(i=0;i<300;i++){y=rand()*D; x=rand()*W; l=30+rand()*(60+y); a=0.12+rand()*0.3; printf "fill-opacity %.2f\nfill %s\nrectangle %d,%d %d,%d\n",a,(rand()<0.5)?"#ffffff":"#0b2545",x,y,x+l,y+1+int(y/120)}}' | layer "$1.rip.png" $W $4
  convert "$1.base.png" "$1.rip.png" -composite "$1"
}
# A mountain ridge: a random walk from the left edge to the right, filled down to the bottom.
ridge() { # seed base_y amplitude step colour [opacity]
  awk -v W=$W -v H=$H -v S=$1 -v B=$2 -v A=$3 -v D=$4 -v C=$5 'BEGIN{srand(S); y=B; printf "fill %s\npolygon 0,%d",C,H;
    for(x=0;x<=W+D;x+=D){y+=(rand()-0.5)*A; if(y<B-A*2)y=B-A*2; if(y>B+A*2)y=B+A*2; printf " %d,%d",x,y}; printf " %d,%d\n",W,H}'
}
# Arches of a bridge or aqueduct: solid stone (stone.png) and the openings (holes.png) to cut out of it.
arches() { # dir top deck arch_w pier_w bottom colour seed
  awk -v W=$W -v T=$2 -v K=$3 -v A=$4 -v P=$5 -v B=$6 -v C=$7 'BEGIN{
    printf "fill %s\nrectangle 0,%d %d,%d\n",C,T,W,B;
    printf "fill #00000030\nrectangle 0,%d %d,%d\n",T+K-8,W,T+K;
    for(y=T+K+22;y<B;y+=22) printf "fill #00000018\nrectangle 0,%d %d,%d\n",y,W,y+2;
    for(x=-A/2;x<W;x+=A+P) for(y=T+K+22;y<B;y+=44) printf "fill #00000014\nrectangle %d,%d %d,%d\n",x+A+P/2,y,x+A+P/2+2,y+22 }' | layer "$1/stone.png" $W $H
  awk -v W=$W -v T=$2 -v K=$3 -v A=$4 -v P=$5 -v B=$6 'BEGIN{print "fill black";
    for(x=-A/2;x<W;x+=A+P){r=A/2; top=T+K+30; printf "rectangle %d,%d %d,%d\nellipse %d,%d %d,%d 0,360\n",x,top+r,x+A,B+5,x+r,top+r,r,r}}' | layer "$1/holes.png" $W $H
  awk -v W=$W -v T=$2 -v K=$3 -v A=$4 -v P=$5 -v B=$6 'BEGIN{print "fill #00000040";
    for(x=-A/2;x<W;x+=A+P){r=A/2; top=T+K+30; printf "rectangle %d,%d %d,%d\nellipse %d,%d %d,%d 0,360\n",x-10,top+r,x+A+10,B+5,x+r,top+r,r+10,r+10}}' | layer "$1/rim.png" $W $H
  convert "$1/stone.png" "$1/rim.png" -compose Atop -composite "$1/holes.png" -compose DstOut -composite "$1/arches.png"
}
# Soft bands of cloud: clusters of flat ellipses, then blurred a little.
clouds() { # out seed count y_min y_max colour opacity
  awk -v W=$W -v S=$2 -v N=$3 -v A=$4 -v B=$5 -v C=$6 -v O=$7 'BEGIN{srand(S); printf "fill %s\n",C;
    for(c=0;c<N;c++){cx=rand()*W; cy=A+rand()*(B-A); n=4+int(rand()*6); for(i=0;i<n;i++){rx=60+rand()*110;
      printf "fill-opacity %.2f\nellipse %d,%d %d,%d 0,360\n",O*(0.6+rand()*0.4),cx+(i-n/2)*70+rand()*30,cy+rand()*16,rx,rx*0.22}}}' | layer "$1.raw.png" $W $H
  convert "$1.raw.png" -blur 0x3 "$1"
}
# Pine trees: stacked triangles on a trunk, scattered over a band of rows.
pines() { # seed count y_min y_max size_min size_max colour1 colour2
  awk -v W=$W -v S=$1 -v N=$2 -v A=$3 -v B=$4 -v M=$5 -v X=$6 -v C1=$7 -v C2=$8 'BEGIN{srand(S);
    n=N; for(i=1;i<=n;i++){y[i]=A+(B-A)*(i-rand())/n}
    for(i=1;i<=n;i++){x=rand()*W; s=M+(X-M)*(y[i]-A)/(B-A+1); c=(rand()<0.5)?C1:C2;
      printf "fill #4a3321\nrectangle %d,%d %d,%d\n",x-s*0.06,y[i]-s*0.3,x+s*0.06,y[i];
      printf "fill %s\n",c; for(k=0;k<3;k++){ty=y[i]-s*0.25-k*s*0.32; hw=s*(0.42-k*0.1);
        printf "polygon %d,%d %d,%d %d,%d\n",x-hw,ty,x+hw,ty,x,ty-s*0.5}}}'
}

# ---- Scenes ----

# Three layers of buildings, far to near, in the given colours; the seed picks the skyline.
skyline_layers() {
  local t=$1 HZ=$2 seed=$3 far=$4 mid=$5 near=$6
  awk -v W=$W -v HZ=$HZ -v S=$seed -v C=$far 'BEGIN{srand(S+11);
    # far layer
    print "fill " C; x=-20; while(x<W){w=60+rand()*110; h=140+rand()*220; printf "rectangle %d,%d %d,%d\n",x,HZ-h,x+w,HZ; if(rand()<0.25) printf "rectangle %d,%d %d,%d\n",x+w/2-3,HZ-h-60,x+w/2+3,HZ-h; x+=w+rand()*10}
  }' > $t/far.body
  awk -v W=$W -v HZ=$HZ -v S=$seed -v C=$mid 'BEGIN{srand(S+23);
    x=-30; while(x<W){w=70+rand()*120; h=110+rand()*230; top=HZ-h;
      print "fill " C; printf "rectangle %d,%d %d,%d\n",x,top,x+w,HZ;
      r=rand(); if(r<0.3) printf "polygon %d,%d %d,%d %d,%d\n",x,top,x+w/2,top-70,x+w,top; else if(r<0.5) printf "rectangle %d,%d %d,%d\n",x+w*0.3,top-40,x+w*0.7,top;
      for(yy=top+18; yy<HZ-20; yy+=26) for(xx=x+12; xx<x+w-16; xx+=22) if(rand()<0.28){c=rand(); col=(c<0.6)?"#ffcf73":(c<0.85)?"#ffe9b0":"#ff9a5a"; printf "fill %s\nrectangle %d,%d %d,%d\n",col,xx,yy,xx+9,yy+13}
      x+=w+8+rand()*30}
  }' > $t/mid.body
  awk -v W=$W -v HZ=$HZ -v S=$seed -v C=$near 'BEGIN{srand(S+37);
    x=-40; while(x<W){w=90+rand()*140; h=80+rand()*330; top=HZ-h;
      print "fill " C; printf "rectangle %d,%d %d,%d\n",x,top,x+w,HZ;
      r=rand(); if(r<0.35){printf "rectangle %d,%d %d,%d\n",x+w*0.2,top-30,x+w*0.8,top; printf "rectangle %d,%d %d,%d\n",x+w/2-4,top-120,x+w/2+4,top-30; print "fill #ff4d4d"; printf "circle %d,%d %d,%d\n",x+w/2,top-124,x+w/2+6,top-124}
      else if(r<0.55) printf "fill %s\npolygon %d,%d %d,%d %d,%d\n",C,x,top,x+w,top-50,x+w,top;
      for(yy=top+20; yy<HZ-16; yy+=30) for(xx=x+14; xx<x+w-18; xx+=26) if(rand()<0.42){c=rand(); col=(c<0.55)?"#ffc85e":(c<0.85)?"#fff0c4":"#7fd3ff"; printf "fill %s\nrectangle %d,%d %d,%d\n",col,xx,yy,xx+12,yy+16}
      x+=w+40+rand()*160}
  }' > $t/near.body
  for f in far mid near; do { echo "viewbox 0 0 $W $HZ"; cat $t/$f.body; } > $t/$f.mvg; done
}

# The picture above the horizon mirrored below it: flipped, squashed, darker, with
# ripples of light and shade.
mirror_in_water() {
  local t=$1 HZ=$2 shade=$3 light=$4 dark=$5 out=$6
  convert $t/top.png -flip -crop ${W}x$((H-HZ))+0+0 +repage -blur 0x2 -modulate 90,115 \
    \( -size 1x$((H-HZ)) gradient:"#00000000-$shade" -scale ${W}x$((H-HZ))! \) -composite $t/water.png
  awk -v W=$W -v D=$((H-HZ)) -v L=$light -v K=$dark 'BEGIN{srand(5); for(i=0;i<260;i++){y=rand()*D; x=rand()*W; l=30+rand()*160; a=0.15+rand()*0.35; printf "fill-opacity %.2f\nfill %s\nrectangle %d,%d %d,%d\n",a,(rand()<0.5)?L:K,x,y,x+l,y+1}}' > $t/rip.body
  { echo "viewbox 0 0 $W $((H-HZ))"; cat $t/rip.body; } > $t/rip.mvg
  convert $t/water.png \( -background none mvg:$t/rip.mvg \) -composite $t/water2.png
  convert $t/top.png $t/water2.png -append -quality 85 "$out"
}

scene_city_sunset() {
  local HZ=700
  local out=$1 t="$WORK/city_sunset"; mkdir -p "$t"
  # sky
  convert -size ${W}x400 gradient:'#1d0b3f-#b8336a' \( -size ${W}x$((HZ-400)) gradient:'#b8336a-#ffb25b' \) -append +repage $t/sky.png
  # sun with glow
  convert -size ${W}x${HZ} xc:none -fill '#ffd27a' -draw "circle 960,470 960,200" -blur 0x60 $t/glow.png
  convert -size ${W}x${HZ} xc:none -fill '#fff1c1' -draw "circle 960,470 960,330" $t/sun.png
  # skyline layers
  skyline_layers "$t" $HZ 0 '#8a3f7a' '#4b1d4f' '#1e0b2b'
  convert $t/sky.png $t/glow.png -composite $t/sun.png -composite \
    \( -background none mvg:$t/far.mvg -blur 0x1.2 \) -composite \
    \( -background none mvg:$t/mid.mvg \) -composite \
    \( -background none mvg:$t/near.mvg \) -composite $t/top.png
  mirror_in_water "$t" $HZ '#1a083080' '#ffd9a0' '#2a0f3a' "$out"
}

scene_city_night() {
  local HZ=700
  local out=$1 t="$WORK/city_night"; mkdir -p "$t"
  # sky
  convert -size ${W}x400 gradient:'#040820-#142a66' \( -size ${W}x$((HZ-400)) gradient:'#142a66-#3f5fae' \) -append +repage $t/sky.png
  # sun with glow
  convert -size ${W}x${HZ} xc:none -fill '#c9dcff' -draw "circle 1480,200 1480,40" -blur 0x60 $t/glow.png
  convert -size ${W}x${HZ} xc:none -fill '#f4f7ff' -draw "circle 1480,200 1480,130" $t/sun.png
  # skyline layers
  skyline_layers "$t" $HZ 100 '#2d4a86' '#1b2d5c' '#0a1330'
  awk -v W=$W 'BEGIN{srand(7); for(i=0;i<260;i++){x=rand()*W; y=rand()*520; r=(rand()<0.08)?2.6:1.3; printf "fill-opacity %.2f\nfill #ffffff\ncircle %d,%d %d,%d\n",0.35+rand()*0.65,x,y,x+r,y}}' > $t/stars.body
  { echo "viewbox 0 0 $W $HZ"; cat $t/stars.body; } > $t/stars.mvg
  convert $t/sky.png \( -background none mvg:$t/stars.mvg \) -composite $t/glow.png -composite $t/sun.png -composite \( -size ${W}x${HZ} xc:none -fill '#dfe7fb' -draw "circle 1455,180 1455,158" -draw "circle 1510,225 1510,212" -draw "circle 1490,165 1490,157" \) -composite \
    \( -background none mvg:$t/far.mvg -blur 0x1.2 \) -composite \
    \( -background none mvg:$t/mid.mvg \) -composite \
    \( -background none mvg:$t/near.mvg \) -composite $t/top.png
  mirror_in_water "$t" $HZ '#02061a90' '#cfe0ff' '#050b22' "$out"
}

scene_canal_houses() {
  local out=$1 t="$WORK/canal_houses"; mkdir -p "$t"
  local HZ=780
  sky $t/sky.png $W $HZ '#3d8fd6' '#8fcdf5' '#d8f1ff' 420
  awk -v W=$W 'BEGIN{srand(3); print "fill white"; for(c=0;c<6;c++){cx=rand()*W; cy=60+rand()*260; n=5+int(rand()*5); for(i=0;i<n;i++){rx=50+rand()*70; printf "fill-opacity %.2f\nellipse %d,%d %d,%d 0,360\n",0.75+rand()*0.25,cx+(i-n/2)*55+rand()*20,cy+rand()*30,rx,rx*0.55}}}' | layer $t/clouds.png $W $HZ
  awk -v W=$W -v HZ=$HZ 'BEGIN{srand(8);
    split("#e63946 #f4a261 #e9c46a #2a9d8f #f28482 #457b9d #ffb4a2 #90be6d #f9844a #6d597a #ffd166", P, " ");
    base=HZ-40; x=-30; k=0;
    while(x<W){ w=150+int(rand()*90); h=330+int(rand()*200); top=base-h; col=P[1+int(rand()*11)];
      printf "fill %s\nstroke #00000030\nstroke-width 2\nrectangle %d,%d %d,%d\nstroke none\n",col,x,top,x+w,base;
      r=rand();
      if(r<0.4){ printf "fill %s\npolygon %d,%d %d,%d %d,%d\n",col,x,top+1,x+w/2,top-w*0.55,x+w,top+1;
                 printf "fill #00000028\npolygon %d,%d %d,%d %d,%d\n",x+w/2,top-w*0.55,x+w,top+1,x+w/2,top+1;
                 printf "fill #ffffff\ncircle %d,%d %d,%d\n",x+w/2,top-w*0.2,x+w/2+12,top-w*0.2 }
      else if(r<0.75){ s=w/10; printf "fill %s\npolygon %d,%d",col,x,top+1;
                 printf " %d,%d %d,%d %d,%d %d,%d %d,%d %d,%d %d,%d %d,%d",x+s,top+1,x+s,top-30,x+2*s,top-30,x+2*s,top-60,x+3*s,top-60,x+3*s,top-90,x+7*s,top-90,x+7*s,top-60;
                 printf " %d,%d %d,%d %d,%d %d,%d %d,%d %d,%d\n",x+8*s,top-60,x+8*s,top-30,x+9*s,top-30,x+9*s,top+1,x+w,top+1,x,top+1 }
      else { printf "fill #00000040\nrectangle %d,%d %d,%d\n",x-6,top-18,x+w+6,top }
      cols=(w>200)?3:2; rows=int((h-120)/80); gw=(w-40)/cols;
      for(j=0;j<rows;j++) for(i=0;i<cols;i++){ wx=x+20+i*gw+gw*0.18; wy=top+30+j*80; ww=gw*0.64; wh=52;
         printf "fill #fdf6e3\nrectangle %d,%d %d,%d\n",wx-5,wy-5,wx+ww+5,wy+wh+5;
         printf "fill %s\nrectangle %d,%d %d,%d\n",(rand()<0.15)?"#ffd77a":"#2b4a6f",wx,wy,wx+ww,wy+wh;
         printf "fill #fdf6e3\nrectangle %d,%d %d,%d\nrectangle %d,%d %d,%d\n",wx+ww/2-2,wy,wx+ww/2+2,wy+wh,wx,wy+wh/2-2,wx+ww,wy+wh/2+2 }
      dx=x+w/2-22; printf "fill #5a3825\nroundrectangle %d,%d %d,%d 20,20\n",dx,base-95,dx+44,base+10;
      x+=w; k++ }
    printf "fill #9aa5b1\nrectangle 0,%d %d,%d\n",base,W,HZ;
    for(i=0;i<W;i+=60) printf "fill #7d8894\nrectangle %d,%d %d,%d\n",i,base,i+2,HZ;
    printf "fill #6b7580\nrectangle 0,%d %d,%d\n",base+18,W,base+20;
  }' | layer $t/houses.png $W $HZ
  convert $t/sky.png $t/clouds.png -composite $t/houses.png -composite $t/top.png
  water $t/water.png $t/top.png $HZ $((H-HZ)) '#1d5c8c' 14
  awk -v W=$W 'BEGIN{srand(21); split("#e63946 #ffffff #2a9d8f #ffd166 #264653",C," ");
    for(b=0;b<5;b++){x=80+b*390+rand()*120; y=120+rand()*120; l=190+rand()*80; c=C[1+int(rand()*5)];
      printf "fill #00000040\nellipse %d,%d %d,%d 0,360\n",x+l/2,y+34,l*0.55,10;
      printf "fill %s\npolygon %d,%d %d,%d %d,%d %d,%d\n",c,x,y,x+l,y,x+l-30,y+32,x+25,y+32;
      printf "fill #8b5a2b\nrectangle %d,%d %d,%d\n",x+10,y-6,x+l-10,y+2;
      printf "fill #3a2a1a\nrectangle %d,%d %d,%d\n",x+l/2-3,y-150,x+l/2+3,y;
      printf "fill #fdfdfd\npolygon %d,%d %d,%d %d,%d\n",x+l/2+6,y-145,x+l/2+6,y-12,x+l-20,y-12 }}' | layer $t/boats.png $W $((H-HZ))
  convert $t/water.png $t/boats.png -composite $t/water2.png
  convert $t/top.png $t/water2.png -append -quality 85 "$out"
}

scene_aqueduct() {
  local out=$1 t="$WORK/aqueduct"; mkdir -p "$t"
  sky $t/sky.png $W $H '#f08a4b' '#ffd79a' '#fff1d6' 560
  convert -size ${W}x${H} xc:none -fill '#fff3c8' -draw "circle 1480,220 1480,140" -blur 0x18 $t/sun.png
  clouds $t/cl.png 17 9 60 300 '#fff2de' 0.7
  { ridge 4 430 70 40 '#b98aa8'; ridge 5 520 60 30 '#9a7096'; ridge 6 680 40 25 '#8fae6a'; ridge 3 760 30 20 '#76a04f'; } | layer $t/far.png $W $H
  arches $t 520 60 170 70 940 '#c9804f' 1
  mkdir $t/u && arches $t/u 452 12 50 22 522 '#bf7447' 2
  { ridge 7 900 40 20 '#5f8f3e'; ridge 9 980 40 18 '#4a7a32';
    awk -v W=$W 'BEGIN{srand(12); for(i=0;i<40;i++){x=rand()*W; y=900+rand()*160; s=22+rand()*36; c=(rand()<0.5)?"#2f5d2a":"#3f7a34";
       printf "fill #5a3b22\nrectangle %d,%d %d,%d\n",x-4,y,x+4,y+s*1.4; printf "fill %s\ncircle %d,%d %d,%d\ncircle %d,%d %d,%d\ncircle %d,%d %d,%d\n",c,x,y,x+s,y,x-s*0.6,y+s*0.4,x-s*0.6+s*0.8,y+s*0.4,x+s*0.6,y+s*0.4,x+s*0.6+s*0.8,y+s*0.4}}';
  } | layer $t/near.png $W $H
  convert $t/sky.png $t/sun.png -composite $t/cl.png -composite $t/far.png -composite $t/arches.png -composite $t/u/arches.png -composite $t/near.png -composite -quality 85 "$out"
}

scene_lighthouse() {
  local out=$1 t="$WORK/lighthouse"; mkdir -p "$t"
  local HZ=640
  sky $t/sky.png $W $HZ '#2c2a6b' '#c0567a' '#ffb36b' 400
  awk -v W=$W 'BEGIN{srand(81); for(i=0;i<160;i++){x=rand()*W; y=rand()*300; r=(rand()<0.1)?2.5:1.2; printf "fill-opacity %.2f\nfill #ffffff\ncircle %d,%d %d,%d\n",0.4+rand()*0.6*(1-y/300),x,y,x+r,y}}' | layer $t/stars.png $W $HZ
  clouds $t/cl.png 83 6 250 520 '#ffc3a0' 0.55
  convert $t/cl.png -crop ${W}x${HZ}+0+0 +repage $t/cl2.png
  convert $t/sky.png $t/stars.png -composite $t/cl2.png -composite $t/top.png
  water $t/sea.png $t/top.png $HZ $((H-HZ)) '#1b2a5a' 86
  convert $t/top.png $t/sea.png -append +repage $t/scene.png
  awk -v W=$W -v H=$H -v HZ=$HZ 'BEGIN{srand(88);
    # beams of light
    lx=1420; ly=185;
    printf "fill #fff4c0\nfill-opacity 0.22\npolygon %d,%d %d,%d %d,%d\n",lx,ly,0,ly-230,0,ly+90;
    printf "polygon %d,%d %d,%d %d,%d\nfill-opacity 1\n",lx,ly,W,ly-160,W,ly+40;
    # cliff: a slope from the water up to a plateau
    printf "fill #2b1d2e\npolygon 760,%d 840,%d 930,%d",H,HZ+90,HZ+30; for(x=960;x<=W;x+=30){y=(x<1300)?HZ+30-(x-960)*0.68+rand()*18:HZ-205+rand()*14; printf " %d,%d",x,y}; printf " %d,%d\n",W,H;
    printf "fill #3d2a3f\npolygon 860,%d 960,%d",H,HZ+110; for(x=990;x<=W;x+=40){y=(x<1330)?HZ+110-(x-990)*0.65+rand()*30:HZ-120+rand()*40; printf " %d,%d",x,y}; printf " %d,%d\n",W,H;
    for(i=0;i<70;i++){x=1000+rand()*900; y=HZ-120+rand()*560; if(y<HZ+30-(x-960)*0.68+60) continue; w=60+rand()*140; c=(rand()<0.5)?"#4d3752":"#33243a";
       printf "fill %s\npolygon %d,%d %d,%d %d,%d %d,%d\n",c,x,y,x+w,y+rand()*30,x+w*0.8,y+30+rand()*50,x+w*0.1,y+20+rand()*40}
    printf "fill #3f6b45\npolygon 1290,%d %d,%d %d,%d 1290,%d\n",HZ-210,W,HZ-214,W,HZ-186,HZ-182;
    for(i=0;i<90;i++){x=1000+rand()*920; y=(x<1300)?HZ+30-(x-960)*0.68:HZ-205; s=6+rand()*10; printf "fill %s\npolygon %d,%d %d,%d %d,%d\n",(rand()<0.5)?"#4f8a55":"#2f5a39",x-s,y+6,x+s,y+6,x+rand()*6-3,y-s*1.5}
    for(i=0;i<30;i++){x=1000+rand()*900; y=HZ+rand()*400; printf "fill #00000030\npolygon %d,%d %d,%d %d,%d\n",x,y,x+40+rand()*60,y+10+rand()*30,x+10,y+50}
    for(i=0;i<22;i++){y=HZ+95+rand()*(H-HZ-95); x=760+(H-y)*80/(H-HZ-90)-rand()*80; printf "fill-opacity 0.55\nfill #ffffff\nellipse %d,%d %d,%d 0,360\n",x-30,y,25+rand()*40,4+rand()*4}
    printf "fill-opacity 1\n";
    # tower with stripes
    bx=1420; by=HZ-196; tt=ly+40; hb=72; ht=44;
    n=6; for(k=0;k<n;k++){y0=by-(by-tt)*k/n; y1=by-(by-tt)*(k+1)/n; w0=hb-(hb-ht)*k/n; w1=hb-(hb-ht)*(k+1)/n;
      printf "fill %s\npolygon %d,%d %d,%d %d,%d %d,%d\n",(k%2)?"#f5f1e8":"#d62839",bx-w0,y0,bx+w0,y0,bx+w1,y1,bx-w1,y1}
    printf "fill #00000030\npolygon %d,%d %d,%d %d,%d %d,%d\n",bx+10,by,bx+hb,by,bx+ht,tt,bx+6,tt;
    printf "fill #1f1f2e\nrectangle %d,%d %d,%d\n",bx-62,tt-12,bx+62,tt;
    printf "fill #fff1a8\nrectangle %d,%d %d,%d\n",bx-36,ly-40,bx+36,tt-12;
    for(i=-36;i<=36;i+=18) printf "fill #1f1f2e\nrectangle %d,%d %d,%d\n",bx+i-2,ly-40,bx+i+2,tt-12;
    printf "fill #d62839\npolygon %d,%d %d,%d %d,%d\n",bx-48,ly-40,bx+48,ly-40,bx,ly-95;
    printf "fill #1f1f2e\nrectangle %d,%d %d,%d\n",bx-3,ly-120,bx+3,ly-95;
    for(i=0;i<2;i++){wy=tt+50+i*90; printf "fill #ffe28a\nrectangle %d,%d %d,%d\n",bx-8,wy,bx+8,wy+22}
    # keepers house
    hx=1560; hy=HZ-200; printf "fill #f5f1e8\nrectangle %d,%d %d,%d\n",hx,hy-90,hx+190,hy+5;
    printf "fill #8d2a3a\npolygon %d,%d %d,%d %d,%d\n",hx-15,hy-88,hx+205,hy-88,hx+95,hy-160;
    printf "fill #ffe28a\nrectangle %d,%d %d,%d\nrectangle %d,%d %d,%d\nfill #5a3b2e\nrectangle %d,%d %d,%d\n",hx+20,hy-65,hx+60,hy-30,hx+130,hy-65,hx+170,hy-30,hx+80,hy-55,hx+110,hy+5;
    printf "fill #6b4c5a\nrectangle %d,%d %d,%d\n",hx+150,hy-150,hx+170,hy-110;
    # foam on rocks and waves
    for(i=0;i<60;i++){x=rand()*600; y=HZ+20+rand()*420; l=40+rand()*120; printf "fill-opacity %.2f\nfill #ffffff\nroundrectangle %d,%d %d,%d 3,3\n",0.15+rand()*0.25,x,y,x+l,y+3+y/300}
    printf "fill-opacity 1\n";
    # a boat with a light
    printf "fill #141a33\npolygon 300,%d 520,%d 490,%d 330,%d\nrectangle 405,%d 410,%d\n",HZ+140,HZ+140,HZ+170,HZ+170,HZ+20,HZ+140;
    printf "fill #ffcf6e\npolygon 412,%d 412,%d 500,%d\ncircle 407,%d 411,%d\n",HZ+30,HZ+132,HZ+132,HZ+18,HZ+18;
    for(g=0;g<7;g++){gx=300+rand()*900; gy=120+rand()*300; r=9+rand()*8; printf "stroke #1b1633\nstroke-width 3\nfill none\npath %cM %d,%d q %d,%d %d,0 q %d,%d %d,0%c\nstroke none\n",39,gx,gy,r,-r,2*r,r,-r,2*r,39}
  }' | layer $t/fg.png $W $H
  convert $t/scene.png $t/fg.png -composite -quality 85 "$out"
}

scene_steam_train() {
  local out=$1 t="$WORK/steam_train"; mkdir -p "$t"
  local T=560
  sky $t/sky.png $W $H '#2f7fc4' '#8ccbf0' '#e4f6ff' 500
  clouds $t/cl.png 5 7 40 260 '#ffffff' 0.85
  { ridge 21 300 90 45 '#7f93b5';
    awk -v W=$W 'BEGIN{srand(21); y=300; for(x=0;x<=W+45;x+=45){y+=(rand()-0.5)*90; if(y<120)y=120; if(y>480)y=480; p[x]=y};
       print "fill #f4f8ff"; for(x=45;x<W;x+=45) if(p[x]<p[x-45]-10 && p[x]<p[x+45]-10) printf "polygon %d,%d %d,%d %d,%d %d,%d\n",x-30,p[x]+40,x,p[x],x+30,p[x]+40,x,p[x]+25}';
    ridge 22 430 60 30 '#5f7fa0'; ridge 23 600 40 25 '#6a9a5b'; pines 31 90 560 760 40 80 '#2f6b3a' '#3d7d45'; } | layer $t/far.png $W $H
  arches $t $T 50 150 60 1000 '#a39383' 1
  awk -v T=$T 'BEGIN{
    # locomotive facing right
    x=1380; printf "fill #2b2b2b\nrectangle %d,%d %d,%d\n",x-10,T-30,x+310,T-14;
    printf "fill #c0392b\nroundrectangle %d,%d %d,%d 18,18\n",x+70,T-120,x+300,T-30;
    printf "fill #8e2a20\nrectangle %d,%d %d,%d\n",x+70,T-75,x+300,T-68;
    printf "fill #c0392b\nrectangle %d,%d %d,%d\n",x,T-190,x+95,T-30;
    printf "fill #2b2b2b\nrectangle %d,%d %d,%d\n",x-10,T-205,x+105,T-188;
    printf "fill #ffe6a0\nrectangle %d,%d %d,%d\n",x+22,T-175,x+74,T-135;
    printf "fill #2b2b2b\nrectangle %d,%d %d,%d\nrectangle %d,%d %d,%d\n",x+240,T-185,x+270,T-120,x+232,T-195,x+278,T-180;
    printf "fill #f1c40f\ncircle %d,%d %d,%d\n",x+165,T-128,x+181,T-128;
    printf "fill #ffe066\ncircle %d,%d %d,%d\n",x+300,T-95,x+314,T-95;
    for(k=0;k<4;k++){cx=x+60+k*62; printf "fill #1d1d1d\ncircle %d,%d %d,%d\nfill #c9a227\ncircle %d,%d %d,%d\n",cx,T-22,cx+26,T-22,cx,T-22,cx+9,T-22}
    printf "fill #555555\nrectangle %d,%d %d,%d\n",x+50,T-26,x+250,T-18;
    # carriages to the left
    split("#27ae60 #f39c12 #2980b9 #8e44ad #16a085 #d35400",C," ");
    for(c=0;c<6;c++){r=x-20-c*250; l=r-235; col=C[1+c];
      printf "fill #2b2b2b\nrectangle %d,%d %d,%d\n",r,T-60,r+20,T-50;
      printf "fill %s\nroundrectangle %d,%d %d,%d 12,12\n",col,l,T-135,r,T-30;
      printf "fill #00000040\nrectangle %d,%d %d,%d\n",l,T-135,r,T-120;
      printf "fill #fdf2d0\nrectangle %d,%d %d,%d\n",l,T-62,r,T-56;
      for(w=0;w<5;w++){wx=l+15+w*44; printf "fill #fff3c4\nroundrectangle %d,%d %d,%d 6,6\n",wx,T-110,wx+32,T-72}
      for(k=0;k<2;k++){cx=l+45+k*145; printf "fill #1d1d1d\ncircle %d,%d %d,%d\ncircle %d,%d %d,%d\n",cx,T-22,cx+16,T-22,cx+40,T-22,cx+56,T-22}}
  }' | layer $t/train.png $W $H
  awk -v T=$T 'BEGIN{srand(9); x=1635; for(i=0;i<18;i++){cx=x-i*55-rand()*20; cy=T-205-i*8-rand()*25; r=24+i*4; printf "fill-opacity %.2f\nfill #ffffff\ncircle %d,%d %d,%d\n",0.9-i*0.045,cx,cy,cx+r,cy}}' | layer $t/steam.raw.png $W $H
  convert $t/steam.raw.png -blur 0x4 $t/steam.png
  { pines 41 26 930 1100 120 190 '#1f4d2b' '#2a5f35'; } | layer $t/near.png $W $H
  convert $t/sky.png $t/cl.png -composite $t/far.png -composite $t/arches.png -composite $t/steam.png -composite $t/train.png -composite $t/near.png -composite -quality 85 "$out"
}

scene_sailing_regatta() {
  local out=$1 t="$WORK/sailing_regatta"; mkdir -p "$t"
  local HZ=560
  sky $t/sky.png $W $HZ '#ff8a5c' '#ffc48a' '#fff0d2' 380
  convert -size ${W}x${HZ} xc:none -fill '#fff7dc' -draw "circle 560,520 560,430" -blur 0x20 $t/sun.png
  clouds $t/cl.png 8 8 40 320 '#ffe3cf' 0.7
  convert $t/cl.png -crop ${W}x${HZ}+0+0 +repage $t/cl2.png
  { awk -v W=$W -v HZ=$HZ 'BEGIN{srand(2); printf "fill #b07a8c\npolygon 1100,%d",HZ; for(x=1100;x<=1900;x+=20){y=HZ-40*sin((x-1100)/800*3.14)-rand()*12; printf " %d,%d",x,y}; printf " 1900,%d\n",HZ;
    printf "fill #8f6077\npolygon 1400,%d",HZ; for(x=1400;x<=1920;x+=20){y=HZ-28*sin((x-1400)/520*3.14)-rand()*8; printf " %d,%d",x,y}; printf " 1920,%d\n",HZ}'; } | layer $t/isl.png $W $HZ
  convert $t/sky.png $t/sun.png -composite $t/cl2.png -composite $t/isl.png -composite $t/top.png
  convert -size ${W}x$((H-HZ)) gradient:'#3a7ca5-#0f3b5f' $t/sea.png
  awk -v W=$W -v D=$((H-HZ)) 'BEGIN{srand(4); for(i=0;i<700;i++){y=rand()^1.6*D; x=rand()*W; l=10+y*0.6*rand()+10; d=exp(-((x-560)/380)^2);
     c=(rand()<0.35+0.5*d)?"#ffe2b0":"#9cc9e8"; printf "fill-opacity %.2f\nfill %s\nrectangle %d,%d %d,%d\n",0.25+0.5*rand(),c,x,y,x+l,y+1+int(y/170)}}' | layer $t/spark.png $W $((H-HZ))
  convert $t/sea.png $t/spark.png -composite $t/sea2.png
  convert $t/top.png $t/sea2.png -append +repage $t/scene.png
  awk -v W=$W -v HZ=$HZ 'BEGIN{srand(15); split("#e63946 #ffffff #f4a261 #2a9d8f #ffd166 #ef476f #118ab2 #fefae0 #06d6a0 #f7b267",C," ");
    n=13; for(i=0;i<n;i++){d=(i+rand())/n; y=HZ+15+d*d*440; s=0.25+d*1.1; x=rand()*(W-200*s)+60*s;
      c1=C[1+int(rand()*10)]; c2=C[1+int(rand()*10)]; hl=170*s; mh=300*s;
      printf "fill #0b2233\nfill-opacity 0.35\nellipse %d,%d %d,%d 0,360\nfill-opacity 1\n",x+hl/2,y+6*s,hl*0.6,8*s;
      printf "fill %s\npolygon %d,%d %d,%d %d,%d %d,%d\n",(rand()<0.5)?"#1d3557":"#7a3e1d",x,y-22*s,x+hl,y-22*s,x+hl-25*s,y,x+20*s,y;
      mx=x+hl*0.45; printf "fill #3b2a1a\nrectangle %d,%d %d,%d\n",mx-2*s,y-22*s-mh,mx+2*s,y-22*s;
      printf "fill %s\npolygon %d,%d %d,%d %d,%d\n",c1,mx-5*s,y-30*s-mh*0.95,mx-5*s,y-32*s,x+8*s,y-32*s;
      printf "fill %s\npolygon %d,%d %d,%d %d,%d\n",c2,mx+5*s,y-30*s-mh*0.9,mx+5*s,y-32*s,x+hl-6*s,y-32*s;
      printf "fill #00000022\npolygon %d,%d %d,%d %d,%d\n",mx-5*s,y-30*s-mh*0.95,mx-5*s,y-32*s,mx-45*s,y-32*s;
      if(rand()<0.5) printf "fill #ffffff\npolygon %d,%d %d,%d %d,%d %d,%d\n",mx+5*s,y-32*s-mh*0.35,mx+5*s,y-32*s-mh*0.25,x+hl-40*s,y-32*s-mh*0.07,x+hl-34*s,y-32*s-mh*0.15 }
    for(g=0;g<9;g++){gx=200+rand()*1500; gy=80+rand()*300; r=10+rand()*10; printf "stroke #4a3b4a\nstroke-width 3\nfill none\npath %cM %d,%d q %d,%d %d,0 q %d,%d %d,0%c\nstroke none\n",39,gx,gy,r,-r,2*r,r,-r,2*r,39}
  }' | layer $t/boats.png $W $H
  convert $t/scene.png $t/boats.png -composite -quality 85 "$out"
}

scene_hot_air_balloons() {
  local out=$1 t="$WORK/hot_air_balloons"; mkdir -p "$t"
  sky $t/sky.png $W $H '#5aa9e6' '#a9d8f5' '#e9f7ff' 700
  clouds $t/cl.png 31 10 60 620 '#ffffff' 0.9
  { ridge 51 760 30 30 '#9cc47a'; 
    awk -v W=$W -v H=$H 'BEGIN{srand(52); split("#c8d96f #e9c46a #8fbf5a #b5d36b #f2d07e #7bb35a",F," ");
      for(b=0;b<4;b++){base=800+b*80; printf "fill %s\npolygon 0,%d",(b%2)?"#7fb45a":"#93c469",H; for(x=0;x<=W;x+=40) printf " %d,%d",x,base-50*sin(x/300+b*1.7)-20*sin(x/97+b); printf " %d,%d\n",W,H;
        for(f=0;f<9;f++){x0=rand()*W; w=120+rand()*220; y0=base+20-50*sin(x0/300+b*1.7); printf "fill %s\npolygon %d,%d %d,%d %d,%d %d,%d\n",F[1+int(rand()*6)],x0,y0+10,x0+w,y0+4,x0+w-20,y0+45,x0-15,y0+50;
          for(r=1;r<4;r++) printf "fill #00000014\npolygon %d,%d %d,%d %d,%d %d,%d\n",x0,y0+10+r*10,x0+w,y0+4+r*10,x0+w,y0+6+r*10,x0,y0+12+r*10}}
      for(i=0;i<40;i++){x=rand()*W; y=840+rand()*230; s=14+rand()*20; printf "fill #3e7b3a\ncircle %d,%d %d,%d\n",x,y,x+s,y}}'; } | layer $t/land.png $W $H
  awk -v W=$W 'BEGIN{srand(61); split("#e63946 #f1faee #ffb703 #219ebc #fb8500 #8338ec #ff006e #06d6a0 #ffd60a #3a86ff",C," ");
    n=11; for(i=0;i<n;i++){d=(i+rand())/n; R=40+d*110; x=(i*0.61803%1)*(W-2*R)+R; y=120+(1-d)*300+rand()*250; c1=C[1+int(rand()*10)]; c2=C[1+int(rand()*10)]; if(c1==c2)c2="#ffffff";
      printf "stroke #5b4636\nstroke-width %.1f\nline %d,%d %d,%d\nline %d,%d %d,%d\nstroke none\n",1+d*2,x-R*0.45,y+R*1.05,x-R*0.2,y+R*1.55,x+R*0.45,y+R*1.05,x+R*0.2,y+R*1.55;
      printf "fill %s\npolygon %d,%d %d,%d %d,%d %d,%d\n",c1,x-R*0.86,y+R*0.5,x+R*0.86,y+R*0.5,x+R*0.32,y+R*1.1,x-R*0.32,y+R*1.1;
      for(k=0;k<4;k++){rx=R*(1-k*0.25); printf "fill %s\nellipse %d,%d %d,%d 0,360\n",(k%2)?c2:c1,x,y,rx,R*1.12}
      printf "fill #ffffff30\nellipse %d,%d %d,%d 0,360\n",x-R*0.35,y-R*0.4,R*0.18,R*0.35;
      printf "fill #00000020\nellipse %d,%d %d,%d 90,270\n",x,y,R,R*1.12;
      printf "fill #8b5a2b\nroundrectangle %d,%d %d,%d 4,4\n",x-R*0.22,y+R*1.55,x+R*0.22,y+R*1.85;
      printf "fill #6b4420\nrectangle %d,%d %d,%d\n",x-R*0.22,y+R*1.55,x+R*0.22,y+R*1.6}}' | layer $t/b.png $W $H
  convert $t/sky.png $t/cl.png -composite $t/land.png -composite $t/b.png -composite -quality 85 "$out"
}

scene_street_cars() {
  local out=$1 t="$WORK/street_cars"; mkdir -p "$t"
  sky $t/sky.png $W $H '#7ec8f2' '#d4efff' '#f4fbff' 300
  awk -v W=$W 'BEGIN{srand(71); split("#f4a261 #e76f51 #2a9d8f #e9c46a #a8dadc #f28482 #84a59d #cdb4db #ffcb77",P," ");
    x=-20; while(x<W){w=260+int(rand()*120); h=520+int(rand()*180); top=780-h; c=P[1+int(rand()*9)];
      printf "fill %s\nrectangle %d,%d %d,780\n",c,x,top,x+w;
      printf "fill #00000030\nrectangle %d,%d %d,%d\n",x-8,top-16,x+w+8,top;
      for(j=0;j<3;j++){wy=top+40+j*100; if(wy>560)break; for(i=0;i<3;i++){wx=x+25+i*(w-50)/3; ww=(w-50)/3-30;
        printf "fill #fdf6e3\nrectangle %d,%d %d,%d\nfill #3d5a80\nrectangle %d,%d %d,%d\n",wx-4,wy-4,wx+ww+4,wy+64,wx,wy,wx+ww,wy+60;
        printf "fill #fdf6e3\nrectangle %d,%d %d,%d\n",wx+ww/2-2,wy,wx+ww/2+2,wy+60;
        if(rand()<0.5) printf "fill #e63946\nrectangle %d,%d %d,%d\n",wx-6,wy+60,wx+ww+6,wy+72}}
      sy=600; printf "fill #2b2d42\nrectangle %d,%d %d,%d\n",x+20,sy+50,x+w-20,780;
      printf "fill #ffe8a3\nrectangle %d,%d %d,%d\n",x+30,sy+60,x+w-30,780;
      printf "fill #8d99ae\nrectangle %d,%d %d,%d\n",x+w/2-3,sy+60,x+w/2+3,780;
      aw=(rand()<0.5)?"#e63946":"#1d3557"; n=int((w-20)/40);
      for(s=0;s<n;s++){ax=x+10+s*40; printf "fill %s\npolygon %d,%d %d,%d %d,%d %d,%d\n",(s%2)?"#ffffff":aw,ax,sy,ax+40,sy,ax+44,sy+45,ax-4,sy+45}
      printf "fill #ffffff\nroundrectangle %d,%d %d,%d 6,6\n",x+w/2-70,sy-40,x+w/2+70,sy-8;
      printf "fill %s\nroundrectangle %d,%d %d,%d 4,4\n",aw,x+w/2-60,sy-32,x+w/2+60,sy-16;
      x+=w}
    printf "fill #c9c5bd\nrectangle 0,780 %d,850\n",W; for(i=0;i<W;i+=90) printf "fill #b3aea4\nrectangle %d,780 %d,850\n",i,i+3;
    printf "fill #8d8a84\nrectangle 0,850 %d,862\n",W;
    printf "fill #4a4e57\nrectangle 0,862 %d,1080\n",W;
    for(i=0;i<W;i+=200) printf "fill #f1f1e6\nrectangle %d,1040 %d,1052\n",i,i+110;
  }' | layer $t/street.png $W $H
  awk 'BEGIN{srand(77); split("#e63946 #48cae4 #ffd166 #06d6a0 #f78c6b #b5838d",C," ");
    for(k=0;k<5;k++){x=30+k*380+rand()*20; y=985; c=C[1+(k*7+2)%6]; L=340;
      printf "fill #00000040\nellipse %d,%d %d,%d 0,360\n",x+L/2,y+28,L*0.55,16;
      printf "fill %s\npath %cM %d,%d L %d,%d Q %d,%d %d,%d L %d,%d Q %d,%d %d,%d Q %d,%d %d,%d L %d,%d Q %d,%d %d,%d L %d,%d Z%c\n",c,39,x,y-40,x,y-60,x,y-88,x+40,y-90,x+95,y-95,x+115,y-160,x+170,y-160,x+230,y-160,x+255,y-95,x+L-25,y-88,x+L,y-82,x+L,y-55,x+L,y-40,39;
      printf "fill %s\nrectangle %d,%d %d,%d\n",c,x,y-60,x+L,y;
      printf "fill #dff6ff\npath %cM %d,%d Q %d,%d %d,%d L %d,%d Z%c\n",39,x+100,y-95,x+118,y-148,x+160,y-148,x+160,y-95,39;
      printf "fill #dff6ff\npath %cM %d,%d L %d,%d Q %d,%d %d,%d Z%c\n",39,x+172,y-95,x+172,y-148,x+222,y-148,x+246,y-95,39;
      printf "fill #ffffff60\nrectangle %d,%d %d,%d\n",x+8,y-70,x+L-8,y-64;
      printf "fill #d9d9d9\nroundrectangle %d,%d %d,%d 6,6\nroundrectangle %d,%d %d,%d 6,6\n",x-8,y-20,x+40,y-4,x+L-40,y-20,x+L+8,y-4;
      printf "fill #fff3b0\ncircle %d,%d %d,%d\nfill #ff5a5f\nrectangle %d,%d %d,%d\n",x+L-8,y-60,x+L+4,y-60,x+2,y-66,x+10,y-50;
      for(w=0;w<2;w++){cx=x+70+w*200; printf "fill #1b1b1b\ncircle %d,%d %d,%d\nfill #f5f5f5\ncircle %d,%d %d,%d\nfill #bdbdbd\ncircle %d,%d %d,%d\n",cx,y,cx+40,y,cx,y,cx+24,y,cx,y,cx+14,y}}}' | layer $t/cars.png $W $H
  convert $t/sky.png $t/street.png -composite $t/cars.png -composite -quality 85 "$out"
}

scene_container_ship() {
  local out=$1 t="$WORK/container_ship"; mkdir -p "$t"
  local HZ=700
  sky $t/sky.png $W $HZ '#6fb7e9' '#bfe3f7' '#f3fbff' 420
  clouds $t/cl.png 91 8 50 380 '#ffffff' 0.9
  convert $t/cl.png -crop ${W}x${HZ}+0+0 +repage $t/cl2.png
  awk -v W=$W -v HZ=$HZ 'BEGIN{srand(92);
    # distant shore with warehouses
    printf "fill #9fb4c4\nrectangle 0,%d %d,%d\n",HZ-40,W,HZ;
    for(x=0;x<W;x+=0){w=60+rand()*140; h=20+rand()*60; printf "fill %s\nrectangle %d,%d %d,%d\n",(rand()<0.5)?"#8aa1b3":"#b3c3cf",x,HZ-40-h,x+w,HZ-40; x+=w+rand()*20}
    # cranes on the right
    for(c=0;c<3;c++){cx=1300+c*220; printf "fill #e76f51\nrectangle %d,%d %d,%d\nrectangle %d,%d %d,%d\n",cx,HZ-420,cx+18,HZ,cx+90,HZ-420,cx+108,HZ;
      printf "rectangle %d,%d %d,%d\nrectangle %d,%d %d,%d\n",cx-150,HZ-440,cx+200,HZ-420,cx,HZ-250,cx+108,HZ-236;
      for(k=0;k<6;k++) printf "stroke #e76f51\nstroke-width 4\nline %d,%d %d,%d\nstroke none\n",cx-150+k*58,HZ-420,cx-150+(k+1)*58,HZ-440;
      printf "fill #264653\nrectangle %d,%d %d,%d\n",cx+20,HZ-470,cx+90,HZ-440;
      printf "stroke #333333\nstroke-width 2\nline %d,%d %d,%d\nstroke none\n",cx-100,HZ-420,cx-100,HZ-330}
  }' | layer $t/shore.png $W $HZ
  convert $t/sky.png $t/cl2.png -composite $t/shore.png -composite $t/top.png
  water $t/sea.png $t/top.png $HZ $((H-HZ)) '#1f5f8b' 93
  convert $t/top.png $t/sea.png -append +repage $t/scene.png
  awk -v W=$W -v HZ=$HZ 'BEGIN{srand(95); split("#e63946 #457b9d #f4a261 #2a9d8f #e9c46a #8338ec #fb8500 #06d6a0 #d62828 #3a86ff #ffb703 #6d6875",C," ");
    x0=120; x1=1700; deck=HZ+60; keel=HZ+190;
    printf "fill #00000040\nellipse %d,%d %d,%d 0,360\n",(x0+x1)/2,keel+10,(x1-x0)*0.52,18;
    printf "fill #1d3557\npolygon %d,%d %d,%d %d,%d %d,%d %d,%d\n",x0-40,deck,x1+60,deck-20,x1,keel-40,x1-60,keel,x0,keel;
    printf "fill #c1121f\npolygon %d,%d %d,%d %d,%d %d,%d\n",x0-10,keel-30,x1+20,keel-45,x1-60,keel,x0,keel;
    printf "fill #f1faee\nrectangle %d,%d %d,%d\n",x0-30,deck+10,x1+40,deck+16;
    printf "fill #ffffff\nrectangle 1380,%d 1440,%d\n",deck+40,deck+75;
    # containers: 14 bays, 5 tiers
    bw=84; bh=44; for(b=0;b<14;b++){tiers=3+int(rand()*3); for(k=0;k<tiers;k++){cx=x0+20+b*(bw+4); cy=deck-(k+1)*bh; c=C[1+int(rand()*12)];
      printf "fill %s\nrectangle %d,%d %d,%d\n",c,cx,cy,cx+bw,cy+bh-3;
      for(r=8;r<bw;r+=10) printf "fill #00000025\nrectangle %d,%d %d,%d\n",cx+r,cy+3,cx+r+2,cy+bh-6;
      printf "fill #ffffff30\nrectangle %d,%d %d,%d\n",cx,cy,cx+bw,cy+4}}
    # bridge and funnel at the stern (right)
    bx=x0+20+14*(bw+4)+20; printf "fill #f8f9fa\nrectangle %d,%d %d,%d\n",bx,deck-300,bx+180,deck;
    for(k=0;k<5;k++){wy=deck-285+k*56; for(i=0;i<5;i++) printf "fill #1d3557\nrectangle %d,%d %d,%d\n",bx+14+i*33,wy,bx+36+i*33,wy+22}
    printf "fill #f8f9fa\nrectangle %d,%d %d,%d\n",bx-30,deck-310,bx+210,deck-296;
    printf "fill #e63946\nrectangle %d,%d %d,%d\nfill #1d1d1d\nrectangle %d,%d %d,%d\n",bx+120,deck-420,bx+170,deck-310,bx+120,deck-430,bx+170,deck-410;
    printf "stroke #444444\nstroke-width 3\nline %d,%d %d,%d\nline %d,%d %d,%d\nstroke none\n",bx+60,deck-310,bx+60,deck-400,bx+40,deck-380,bx+80,deck-380;
    # tug boat
    tx=250; ty=HZ+300; printf "fill #f4a261\npolygon %d,%d %d,%d %d,%d %d,%d\n",tx,ty,tx+260,ty,tx+230,ty+45,tx+20,ty+45;
    printf "fill #ffffff\nrectangle %d,%d %d,%d\nfill #1d3557\nrectangle %d,%d %d,%d\nrectangle %d,%d %d,%d\n",tx+60,ty-70,tx+170,ty,tx+75,ty-55,tx+105,ty-30,tx+125,ty-55,tx+155,ty-30;
    printf "fill #e63946\nrectangle %d,%d %d,%d\n",tx+135,ty-115,tx+160,ty-70;
    printf "fill #00000040\nellipse %d,%d %d,%d 0,360\n",tx+130,ty+50,150,10;
    for(g=0;g<8;g++){gx=200+rand()*1400; gy=60+rand()*260; r=9+rand()*9; printf "stroke #3a3a4a\nstroke-width 3\nfill none\npath %cM %d,%d q %d,%d %d,0 q %d,%d %d,0%c\nstroke none\n",39,gx,gy,r,-r,2*r,r,-r,2*r,39}
  }' | layer $t/ship.png $W $H
  convert $t/scene.png $t/ship.png -composite -quality 85 "$out"
}

scene_airliner() {
  local out=$1 t="$WORK/airliner"; mkdir -p "$t"
  sky $t/sky.png $W $H '#3b5bab' '#f49e7a' '#ffd9a0' 620
  convert -size ${W}x${H} xc:none -fill '#fff2c4' -draw "circle 1500,640 1500,540" -blur 0x40 $t/sun.png
  convert -size ${W}x${H} xc:none -fill '#fffbe8' -draw "circle 1500,640 1500,580" $t/sun2.png
  for k in 0 1 2 3; do
    awk -v W=$W -v K=$k 'BEGIN{srand(100+K); base=650+K*120; split("#f7c6b6 #f3b0a6 #e89aa5 #c98aa8",C," "); printf "fill %s\n",C[K+1];
      printf "rectangle 0,%d %d,1080\n",base+40,W; for(i=0;i<60;i++){x=rand()*W; r=50+rand()*90; printf "ellipse %d,%d %d,%d 0,360\n",x,base+rand()*40,r*1.4,r*0.55}
      printf "fill #ffffff\nfill-opacity 0.35\n"; for(i=0;i<40;i++){x=rand()*W; r=40+rand()*60; printf "ellipse %d,%d %d,%d 0,360\n",x,base-10+rand()*20,r*1.2,r*0.35}}' | layer $t/c$k.raw.png $W $H
    convert $t/c$k.raw.png -blur 0x$((6-k)) $t/c$k.png
  done
  awk 'BEGIN{
    # contrail
    printf "fill #ffffff\nfill-opacity 0.55\npolygon 0,470 1040,300 1040,312 0,500\npolygon 0,520 1040,318 1040,328 0,548\nfill-opacity 1\n";
    x=1040; y=250; s=1.0;
    printf "fill #f5f7fa\npath %cM %d,%d C %d,%d %d,%d %d,%d L %d,%d C %d,%d %d,%d %d,%d Z%c\n",39,x,y+30,x+80,y-10,x+300,y-30,x+420,y-10,x+440,y+20,x+300,y+55,x+120,y+70,x,y+30,39;
    printf "fill #d62839\npolygon %d,%d %d,%d %d,%d %d,%d\n",x+10,y+28,x-20,y-80,x+30,y-80,x+90,y+12;
    printf "fill #cfd6e0\npolygon %d,%d %d,%d %d,%d %d,%d\n",x+180,y+40,x+120,y+170,x+170,y+170,x+270,y+40;
    printf "fill #e6eaf0\npolygon %d,%d %d,%d %d,%d %d,%d\n",x+200,y+20,x+150,y-60,x+185,y-60,x+270,y+20;
    printf "fill #aab4c3\nroundrectangle %d,%d %d,%d 12,12\n",x+150,y+95,x+215,y+122;
    printf "fill #1d3557\n"; for(i=0;i<14;i++) printf "circle %d,%d %d,%d\n",x+120+i*19,y+18-i*1.6,x+126+i*19,y+18-i*1.6;
    printf "fill #1d3557\npath %cM %d,%d Q %d,%d %d,%d L %d,%d Z%c\n",39,x+395,y-8,x+420,y-6,x+432,y+8,x+400,y+8,39;
    printf "fill #d62839\nrectangle %d,%d %d,%d\n",x+60,y+42,x+400,y+48;
    # a far plane
    x=420; y=200; printf "fill #2b2d42\npolygon %d,%d %d,%d %d,%d %d,%d\n",x,y,x+90,y-6,x+94,y,x,y+8;
    printf "polygon %d,%d %d,%d %d,%d\npolygon %d,%d %d,%d %d,%d\n",x+40,y,x+20,y+30,x+55,y+2,x+8,y,x-4,y-18,x+16,y;
    printf "fill #ffffff\nfill-opacity 0.5\npolygon 0,%d %d,%d %d,%d 0,%d\n",y+30,x,y,x,y+6,y+40;
  }' | layer $t/plane.png $W $H
  convert $t/sky.png $t/sun.png -composite $t/sun2.png -composite $t/c0.png -composite $t/plane.png -composite $t/c1.png -composite $t/c2.png -composite $t/c3.png -composite -quality 85 "$out"
}

# ---- Promotions and house ads: lettering, buttons and the art of our other games ----

TITLE_FONT=Roboto-Black
TEXT_FONT=Roboto-Bold
# Jigsaw cuts as MVG paths, for awk programs that draw boards and pieces.
PIECE_AWK=$(cat <<'AWK'
# Jigsaw cuts as MVG paths. edge() walks one side from (x0,y0) to (x1,y1) with a knob
# out (s=1, to the left of the walk on screen), in (s=-1) or none (s=0).
function pt(u,v){ return sprintf("%.1f,%.1f", X0+u*DX+v*S*DY, Y0+u*DY-v*S*DX) }
function edge(x0,y0,x1,y1,s){ X0=x0; Y0=y0; DX=x1-x0; DY=y1-y0; S=s;
  if(s==0) return sprintf(" L %.1f,%.1f", x1, y1);
  return " L " pt(0.36,0) " C " pt(0.41,0) " " pt(0.42,0.05) " " pt(0.39,0.10) \
         " C " pt(0.33,0.19) " " pt(0.38,0.29) " " pt(0.50,0.29) \
         " C " pt(0.62,0.29) " " pt(0.67,0.19) " " pt(0.61,0.10) \
         " C " pt(0.58,0.05) " " pt(0.59,0) " " pt(0.64,0) \
         sprintf(" L %.1f,%.1f", x1, y1) }
# A piece with its top-left corner at (x,y), side w, knobs top right bottom left.
function piece(x,y,w,t,r,b,l){ return sprintf("M %.1f,%.1f",x,y) edge(x,y,x+w,y,t) edge(x+w,y,x+w,y+w,r) edge(x+w,y+w,x,y+w,b) edge(x,y+w,x,y,l) " Z" }
# A board of pieces of side P over W x H, knobs chosen by seed SEED: grid_piece(r,c) is
# the outline of the piece in row r, column c; neighbours fit.
function grid(W,H,P,SEED,   r,c){ srand(SEED); COLS=int((W+P-1)/P); ROWS=int((H+P-1)/P); GP=P;
  for(r=0;r<=ROWS;r++) for(c=0;c<=COLS;c++){ HZ[r,c]=(rand()<0.5)?1:-1; VT[r,c]=(rand()<0.5)?1:-1 } }
function grid_piece(r,c){ return piece(c*GP,r*GP,GP,(r==0)?0:-HZ[r,c],(c==COLS-1)?0:VT[r,c+1],(r==ROWS-1)?0:HZ[r+1,c],(c==0)?0:-VT[r,c]) }
AWK
)

# Lettering on a transparent canvas: white-ish fill, a thick outline and a soft shadow.
lettering() { # out width height font pointsize x y fill outline text...
  local out=$1 w=$2 h=$3 font=$4 size=$5 x=$6 y=$7 fill=$8 outline=$9; shift 9
  convert -size ${w}x${h} xc:none -font "$font" -pointsize $size -gravity northwest \
    -fill "$outline" -stroke "$outline" -strokewidth $((size/7+2)) -annotate +$x+$y "$*" \
    \( +clone -background black -shadow 55x$((size/14+2))+0+$((size/14+2)) \) +swap -background none -layers merge \
    -crop ${w}x${h}+0+0 +repage -fill "$fill" -stroke none -annotate +$x+$y "$*" "$out"
}
# A rounded button or ribbon with centred text and a shadow.
pill() { # out width height x y pill_w pill_h colour text_colour font pointsize text...
  local out=$1 w=$2 h=$3 x=$4 y=$5 pw=$6 ph=$7 col=$8 tc=$9 font=${10} size=${11}; shift 11
  convert -size ${pw}x${ph} xc:none -fill "$col" -draw "roundrectangle 0,0 $((pw-1)),$((ph-1)) $((ph/2)),$((ph/2))" \
    \( -size ${pw}x$((ph/2)) xc:'#ffffff40' -size ${pw}x$((ph-ph/2)) xc:none -append \) -compose Atop -composite -compose Over \
    -font "$font" -pointsize $size -fill "$tc" -gravity center -annotate +0+0 "$*" \
    \( +clone -background black -shadow 50x5+0+5 \) +swap -background none -layers merge +repage $WORK/pill.png
  convert -size ${w}x${h} xc:none $WORK/pill.png -geometry +$((x-7))+$((y-7)) -composite "$out"
}

# One piece lifted out of a picture: cut along its mask, turned, rimmed in white and with a
# drop shadow, on a transparent square of twice its side centred on the piece.
lift_piece() { # picture mask out x y side degrees
  local s2=$(($6*2))
  convert "$1" "$2" -alpha off -compose CopyOpacity -composite -compose Over -crop ${s2}x${s2}+$(($4-$6/2))+$(($5-$6/2)) +repage \
    -background none -gravity center -extent ${s2}x${s2} \
    \( +clone -alpha extract -morphology EdgeIn Disk:2 -background white -alpha shape \) -composite \
    -background none -rotate $7 \( +clone -background black -shadow 75x9+10+16 \) +swap -background none -layers merge +repage \
    -gravity center -extent ${s2}x${s2} "$3"
}

# The board's cut lines, and the masks of pieces (row,col) lifted out of it.
board_cuts() { # out w h side seed opacity
  awk -v W=$2 -v H=$3 -v P=$4 -v SEED=$5 -v O=$6 "$PIECE_AWK"'BEGIN{ grid(W,H,P,SEED);
    printf "fill none\nstroke #ffffff\nstroke-opacity %s\nstroke-width 2\n",O;
    for(r=0;r<ROWS;r++) for(c=0;c<COLS;c++) printf "path %c%s%c\n",39,grid_piece(r,c),39 }' | layer "$1" $2 $3
}
board_mask() { # out w h side seed row col
  awk -v W=$2 -v H=$3 -v P=$4 -v SEED=$5 -v R=$6 -v C=$7 "$PIECE_AWK"'BEGIN{ grid(W,H,P,SEED);
    printf "fill white\npath %c%s%c\n",39,grid_piece(R,C),39 }' | layer "$1" $2 $3
}

# Rolling hills with a winding trail and pines, under a bright morning sky.
trail_landscape() { # out w h seed
  local out=$1 w=$2 h=$3 t="$WORK/trail$4"; mkdir -p $t
  sky $t/sky.png $w $h '#3f8fd8' '#a9dcf7' '#fff0c8' $((h*55/100))
  convert -size ${w}x${h} xc:none -fill '#fff6d0' -draw "circle $((w*80/100)),$((h*26/100)) $((w*80/100)),$((h*26/100-h/7))" -blur 0x$((h/16)) \
    -fill '#fffbe8' -draw "circle $((w*80/100)),$((h*26/100)) $((w*80/100)),$((h*26/100-h/18))" $t/sun.png
  awk -v W=$w -v H=$h -v S=$4 'BEGIN{srand(S);
    split("#a5d4b0 #7fbf8e #5aa66a #3f8f50",C," "); split("0.52 0.62 0.74 0.86",B," ");
    for(k=1;k<=4;k++){ base=H*B[k]; printf "fill %s\npath %cM 0,%d",C[k],39,H;
      for(x=0;x<=W+40;x+=40){ y=base+sin(x/(W*0.17)+k*1.7)*H*0.05+sin(x/(W*0.06)+k)*H*0.012; printf " L %d,%d",x,y }
      printf " L %d,%d Z%c\n",W,H,39 }
    printf "fill #f3d9a4\npath %cM %d,%d C %d,%d %d,%d %d,%d C %d,%d %d,%d %d,%d L %d,%d C %d,%d %d,%d %d,%d C %d,%d %d,%d %d,%d Z%c\n",39,
      W*0.50,H, W*0.38,H*0.86, W*0.78,H*0.78, W*0.66,H*0.66,  W*0.58,H*0.58, W*0.70,H*0.54, W*0.72,H*0.515,
      W*0.726,H*0.52,  W*0.73,H*0.55, W*0.64,H*0.60, W*0.71,H*0.67,  W*0.86,H*0.80, W*0.60,H*0.88, W*0.76,H, 39;
    for(i=0;i<30;i++){ x=rand()*W; y=H*(0.56+rand()*0.38); s=H*(0.04+(y/H-0.5)*0.16); c=(rand()<0.5)?"#2f6b3b":"#24583a";
      printf "fill #5a3b22\nrectangle %d,%d %d,%d\n",x-s*0.05,y-s*0.2,x+s*0.05,y+s*0.1;
      printf "fill %s\n",c; for(k=0;k<3;k++){ty=y-s*0.15-k*s*0.28; hw=s*(0.34-k*0.08); printf "polygon %d,%d %d,%d %d,%d\n",x-hw,ty,x+hw,ty,x,ty-s*0.45} }
  }' | layer $t/land.png $w $h
  convert $t/sky.png $t/sun.png -composite $t/land.png -composite "$out"
}

art_jigsaw() { # out w h
  local out=$1 w=$2 h=$3 t="$WORK/jig$2"; mkdir -p $t
  local side=$((h*32/100)) seed=9
  trail_landscape $t/scene.png $w $h 5
  board_cuts $t/cuts.png $w $h $side $seed 0.45
  convert $t/scene.png $t/cuts.png -composite $t/cut.png
  board_mask $t/m1.png $w $h $side $seed 1 4
  board_mask $t/m2.png $w $h $side $seed 2 5
  lift_piece $t/cut.png $t/m1.png $t/lift1.png $((side*4)) $((side*1)) $side -10
  lift_piece $t/cut.png $t/m2.png $t/lift2.png $((side*5)) $((side*2)) $side 12
  convert $t/cut.png \( $t/m1.png -fill '#233a2a' -colorize 100 -channel A -evaluate multiply 0.55 +channel \) -composite \
    \( $t/m2.png -fill '#233a2a' -colorize 100 -channel A -evaluate multiply 0.55 +channel \) -composite $t/holes.png
  # shade behind the lettering
  convert -size ${h}x${w} gradient:'#0b2a1ab0-#0b2a1a00' -rotate -90 -crop ${w}x${h}+0+0 +repage $t/shade.png
  convert $t/holes.png $t/shade.png -composite \
    $t/lift1.png -geometry +$((side*4-side+side/2-30))+$((side-side+side/2-40)) -composite \
    $t/lift2.png -geometry +$((side*5-side+side/2-20))+$((side*2-side+side/2-70)) -composite \
    "$out"
}
# A promotion picture: the game's art, its name on two lines (the second in colour),
# a line about it and a PLAY FREE button. The name's size and the rows of its second
# line, the text and the button are in % of the height.
promo_card() { # out w h art_function outline name1 name2 name2_fill text button_colour [size row2 row_text row_button]
  local out=$1 w=$2 h=$3 art=$4 outline=$5 t="$WORK/promo_$4$2"; mkdir -p $t
  local size=${11:-19} row2=${12:-30} row_text=${13:-56} row_button=${14:-72}
  "$art" $t/art.png $w $h
  lettering $t/t1.png $w $h $TITLE_FONT $((h*size/100)) $((w*4/100)) $((h*10/100)) white "$outline" "$6"
  lettering $t/t2.png $w $h $TITLE_FONT $((h*size/100)) $((w*4/100)) $((h*row2/100)) "$8" "$outline" "$7"
  lettering $t/t3.png $w $h $TEXT_FONT $((h*6/100)) $((w*4/100+6)) $((h*row_text/100)) white "$outline" "$9"
  pill $t/b.png $w $h $((w*4/100+6)) $((h*row_button/100)) $((w*25/100)) $((h*13/100)) "${10}" white $TITLE_FONT $((h*6/100)) "PLAY FREE"
  convert $t/art.png $t/t1.png -composite $t/t2.png -composite $t/t3.png -composite $t/b.png -composite -quality 90 "$out"
}
promo_jigsaw() { # out w h
  promo_card "$1" "$2" "$3" art_jigsaw '#17402a' JIGSAW TRAILS '#ffd166' "300 relaxing puzzles · new every week" '#f4a261' 23 33 62 76
}

# Sky lanterns, one per letter, each with its glow: name, centre, size, letter.
lanterns() { # out w h "x,y,size,letter x,y,size,letter ..." font
  local out=$1 w=$2 h=$3 t="$WORK/lanterns"; mkdir -p $t
  awk -v L="$4" 'BEGIN{n=split(L,A," "); printf "fill #ffb347\n";
    for(i=1;i<=n;i++){split(A[i],p,","); printf "circle %d,%d %d,%d\n",p[1],p[2],p[1]+p[3]*1.25,p[2]}}' | layer $t/glow0.png $w $h
  convert $t/glow0.png -blur 0x$((h/22)) -channel A -evaluate multiply 0.8 +channel $t/glow.png
  awk -v L="$4" 'BEGIN{n=split(L,A," ");
    for(i=1;i<=n;i++){split(A[i],p,","); x=p[1]; y=p[2]; s=p[3];
      # body: wider at the top, rounded, a darker bottom rim with the flame showing
      printf "fill #f08a24\npath %cM %d,%d C %d,%d %d,%d %d,%d L %d,%d C %d,%d %d,%d %d,%d Z%c\n",39,
        x-s*0.62,y-s*0.55, x-s*0.62,y-s*1.05, x+s*0.62,y-s*1.05, x+s*0.62,y-s*0.55,
        x+s*0.42,y+s*0.78, x+s*0.30,y+s*0.92, x-s*0.30,y+s*0.92, x-s*0.42,y+s*0.78, 39;
      printf "fill #ffd27a\nfill-opacity 0.85\npath %cM %d,%d C %d,%d %d,%d %d,%d L %d,%d C %d,%d %d,%d %d,%d Z%c\nfill-opacity 1\n",39,
        x-s*0.40,y-s*0.45, x-s*0.40,y-s*0.85, x+s*0.40,y-s*0.85, x+s*0.40,y-s*0.45,
        x+s*0.28,y+s*0.62, x+s*0.20,y+s*0.72, x-s*0.20,y+s*0.72, x-s*0.28,y+s*0.62, 39;
      printf "fill #c2561a\nroundrectangle %d,%d %d,%d %d,%d\n",x-s*0.34,y+s*0.82,x+s*0.34,y+s*0.98,s*0.08,s*0.08;
      printf "fill #fff4c2\nellipse %d,%d %d,%d 0,360\n",x,y+s*1.02,s*0.12,s*0.07;
      printf "stroke #c2561a\nstroke-width %.1f\nstroke-opacity 0.6\nline %d,%d %d,%d\nline %d,%d %d,%d\nstroke none\nstroke-opacity 1\n",s*0.03,
        x-s*0.25,y-s*0.95,x-s*0.18,y+s*0.85,x+s*0.25,y-s*0.95,x+s*0.18,y+s*0.85 }}' | layer $t/body.png $w $h
  convert $t/glow.png $t/body.png -composite \( -size ${w}x${h} xc:none -font "$5" -fill '#7a2e0e' -gravity center $(awk -v L="$4" -v W=$w -v H=$h 'BEGIN{n=split(L,A," ");
      for(i=1;i<=n;i++){split(A[i],p,","); printf " -pointsize %d -annotate %+d%+d %s",p[3]*0.95,p[1]-W/2,p[2]-H/2-p[3]*0.06,p[4]}}') \) -composite "$out"
}

art_lanterns() { # out w h [left edge of the lanterns, % of w]
  local out=$1 w=$2 h=$3 t="$WORK/lan$2" x0=${4:-58}; mkdir -p $t
  sky $t/sky.png $w $h '#0a1033' '#3b1f63' '#b2497a' $((h*60/100))
  awk -v W=$w -v H=$h 'BEGIN{srand(3); for(i=0;i<220;i++){x=rand()*W; y=rand()*H*0.7; r=(rand()<0.08)?2.2:1.1;
    printf "fill-opacity %.2f\nfill #ffffff\ncircle %d,%d %d,%d\n",0.3+rand()*0.7*(1-y/H),x,y,x+r,y}}' | layer $t/stars.png $w $h
  awk -v W=$w -v H=$h 'BEGIN{srand(4); split("#2a1748 #1d1034 #120a22",C," "); split("0.70 0.80 0.90",B," ");
    for(k=1;k<=3;k++){ base=H*B[k]; printf "fill %s\npath %cM 0,%d",C[k],39,H; y=base;
      for(x=0;x<=W+30;x+=30){ y+=(rand()-0.5)*H*0.05; if(y<base-H*0.08)y=base-H*0.08; if(y>base+H*0.05)y=base+H*0.05; printf " L %d,%d",x,y }
      printf " L %d,%d Z%c\n",W,H,39 }}' | layer $t/hills.png $w $h
  # far lanterns: small warm dots with a halo
  awk -v W=$w -v H=$h 'BEGIN{srand(8); for(i=0;i<45;i++){x=W*0.3+rand()*W*0.7; y=H*0.08+rand()*H*0.62; r=2+rand()*4;
    printf "fill #ffcf7a\nfill-opacity 0.9\nellipse %d,%d %d,%d 0,360\n",x,y,r,r*1.3}}' | layer $t/far0.png $w $h
  convert $t/far0.png \( +clone -blur 0x6 \) -composite $t/far.png
  local s=$((h*13/100))
  if [ $s -gt $((w*65/1000)) ]; then s=$((w*65/1000)); fi
  local dx=$(( (91 - x0) * w / 300 )) lx=$((w * x0 / 100))
  local L="$lx,$((h*60/100)),$s,W $((lx+dx)),$((h*36/100)),$((s*11/10)),O $((lx+2*dx)),$((h*52/100)),$s,R $((lx+3*dx)),$((h*30/100)),$((s*12/10)),D"
  # the path a finger traced through the letters
  awk -v L="$L" 'BEGIN{n=split(L,A," "); printf "fill none\nstroke #fff1b8\nstroke-width 9\nstroke-linecap round\nstroke-linejoin round\npolyline";
    for(i=1;i<=n;i++){split(A[i],p,","); printf " %d,%d",p[1],p[2]}; printf "\n"}' | layer $t/trace0.png $w $h
  convert $t/trace0.png \( +clone -blur 0x8 \) -composite $t/trace.png
  lanterns $t/lan.png $w $h "$L" $TITLE_FONT
  convert -size ${h}x${w} gradient:'#07061aa0-#07061a00' -rotate -90 -crop ${w}x${h}+0+0 +repage $t/shade.png
  convert $t/sky.png $t/stars.png -composite $t/far.png -composite $t/hills.png -composite $t/shade.png -composite $t/trace.png -composite $t/lan.png -composite "$out"
}
promo_lanterns() { # out w h
  promo_card "$1" "$2" "$3" art_lanterns '#2a0f3d' LETTER LANTERNS '#ffc857' "Link the letters, light the sky" '#e85d75'
}

# A playing card, face up: rank and suit in the corners, a big suit in the middle.
card() { # out width rank suit colour
  local w=$2 ch=$(($2*7/5)) r=$(($2/12))
  convert -size ${w}x${ch} xc:none -fill '#fffdf7' -stroke '#c9c2b0' -strokewidth 2 -draw "roundrectangle 1,1 $((w-2)),$((ch-2)) $r,$r" -stroke none \
    -fill "$5" -font DejaVu-Sans-Bold -gravity northwest -pointsize $((w*26/100)) -annotate +$((w*7/100))+$((w*3/100)) "$3" \
    -pointsize $((w*20/100)) -annotate +$((w*8/100))+$((w*30/100)) "$4" \
    -gravity center -pointsize $((w*62/100)) -annotate +0+$((w*8/100)) "$4" \
    -gravity southeast -pointsize $((w*20/100)) -annotate +$((w*8/100))+$((w*30/100)) "$4" \
    -pointsize $((w*26/100)) -annotate +$((w*7/100))+$((w*3/100)) "$3" "$1"
}
# A card face down: a sea-blue back with a white frame and wave rows.
card_back() { # out width
  local w=$2 ch=$(($2*7/5)) r=$(($2/12))
  awk -v W=$w -v H=$ch 'BEGIN{printf "fill none\nstroke #ffffff\nstroke-opacity 0.5\nstroke-width 2\n";
    for(y=H*0.14;y<H*0.88;y+=W*0.09) { printf "path %cM %d,%d",39,W*0.12,y; for(x=W*0.12;x<W*0.88;x+=W*0.152) printf " q %d,%d %d,0 q %d,%d %d,0",W*0.038,-W*0.05,W*0.076,W*0.038,W*0.05,W*0.076; printf "%c\n",39 } }' | layer $WORK/waves.png $w $ch
  convert -size ${w}x${ch} xc:none -fill '#fffdf7' -draw "roundrectangle 0,0 $((w-1)),$((ch-1)) $r,$r" \
    -fill '#1d7f8c' -draw "roundrectangle $((w*7/100)),$((w*7/100)) $((w-1-w*7/100)),$((ch-1-w*7/100)) $((r/2)),$((r/2))" \
    $WORK/waves.png -composite "$1"
}
# Cards turned and laid with shadows onto a picture, each "file:x,y,degrees".
lay_cards() { # picture out card...
  local pic=$1 out=$2; shift 2
  cp "$pic" "$WORK/laid.png"
  local c file pos x y deg
  for c in "$@"; do
    file=${c%%:*}; pos=${c#*:}; IFS=, read -r x y deg <<< "$pos"
    convert "$file" -background none -rotate "$deg" \( +clone -background black -shadow 60x6+8+12 \) +swap -background none -layers merge +repage "$WORK/turned.png"
    convert "$WORK/laid.png" "$WORK/turned.png" -geometry +$((x - $(identify -format %w "$WORK/turned.png")/2))+$((y - $(identify -format %h "$WORK/turned.png")/2)) -composite "$WORK/laid.png"
  done
  cp "$WORK/laid.png" "$out"
}
# A starfish and shells on the sand.
beach_things() { # out w h x y size
  awk -v W=$2 -v H=$3 -v X=$4 -v Y=$5 -v S=$6 'BEGIN{pi=3.14159;
    printf "fill #00000030\nellipse %d,%d %d,%d 0,360\n",X+S*0.1,Y+S*0.15,S*1.0,S*0.35;
    printf "fill #f47c48\npath %cM",39; for(i=0;i<10;i++){a=-pi/2+i*pi/5+0.25; r=(i%2)?S*0.38:S; printf " %s%d,%d",(i==0)?"":"L ",X+cos(a)*r,Y+sin(a)*r*0.8} printf " Z%c\n",39;
    printf "fill #ffb38a\n"; for(i=0;i<5;i++){a=-pi/2+i*2*pi/5+0.25; for(k=1;k<=3;k++){d=S*(0.2+k*0.2); printf "circle %d,%d %d,%d\n",X+cos(a)*d,Y+sin(a)*d*0.8,X+cos(a)*d+S*0.045,Y+sin(a)*d*0.8}}
    sx=X-S*2.2; sy=Y+S*0.5; r=S*0.7;
    printf "fill #00000030\nellipse %d,%d %d,%d 0,360\n",sx+S*0.08,sy+S*0.05,r*1.0,r*0.3;
    printf "fill #fde2c8\npath %cM %d,%d",39,sx,sy; for(i=0;i<=8;i++){a=pi+i*pi/8; printf " L %d,%d",sx+cos(a)*r,sy+sin(a)*r*0.85} printf " Z%c\n",39;
    printf "stroke #e0a98a\nstroke-width %.1f\n",S*0.04; for(i=1;i<8;i++){a=pi+i*pi/8; printf "line %d,%d %d,%d\n",sx,sy,sx+cos(a)*r*0.95,sy+sin(a)*r*0.8}
    printf "stroke none\nfill #e9b896\nellipse %d,%d %d,%d 0,360\n",sx,sy+S*0.04,S*0.2,S*0.09 }' | layer "$1" $2 $3
}

art_solitaire() { # out w h [centre of the first card, % of w]
  local out=$1 w=$2 h=$3 t="$WORK/sol$2" x0=${4:-57}; mkdir -p $t
  local sea=$((h*46/100)) sand=$((h*64/100))
  sky $t/sky.png $w $sea '#3aa7c9' '#9ad8e0' '#ffe0b5' $((sea*60/100))
  convert -size ${w}x$((h-sea)) gradient:'#1aa0b4-#57c9c4' $t/sea.png
  awk -v W=$w -v H=$h -v SEA=$sea -v SAND=$sand 'BEGIN{srand(6);
    for(i=0;i<70;i++){y=SEA+4+rand()*(SAND-SEA-20); x=rand()*W; l=20+rand()*80; printf "fill #ffffff\nfill-opacity %.2f\nroundrectangle %d,%d %d,%d 2,2\n",0.25+rand()*0.35,x,y,x+l,y+2}
    printf "fill-opacity 1\nfill #ffffff\nfill-opacity 0.8\npath %cM 0,%d",39,SAND-6; for(x=0;x<=W+40;x+=40) printf " Q %d,%d %d,%d",x+20,SAND-16+sin(x/90)*4,x+40,SAND-6+sin(x/70)*3; printf " L %d,%d L 0,%d Z%c\n",W,SAND+12,SAND+12,39;
    printf "fill-opacity 1\nfill #f2d7a6\npath %cM 0,%d",39,SAND; for(x=0;x<=W+40;x+=40) printf " Q %d,%d %d,%d",x+20,SAND-8+sin(x/90)*4,x+40,SAND+sin(x/70)*3; printf " L %d,%d L 0,%d Z%c\n",W,H,H,39;
    for(i=0;i<260;i++){x=rand()*W; y=SAND+10+rand()*(H-SAND); printf "fill %s\nfill-opacity 0.5\ncircle %d,%d %d,%d\n",(rand()<0.5)?"#d9b985":"#fff1d2",x,y,x+1.5,y}
    printf "fill-opacity 1\n"; }' | layer $t/shore.png $w $h
  convert -size ${w}x${h} xc:none -fill '#fff3d6' -draw "circle $((w*76/100)),$((sea-8)) $((w*76/100)),$((sea-8-h/6))" -blur 0x$((h/14)) $t/sun.png
  convert -size ${w}x${h} xc:none -fill '#fff8e4' -draw "circle $((w*76/100)),$((sea-8)) $((w*76/100)),$((sea-8-h/16))" -crop ${w}x${sea}+0+0 -background none -extent ${w}x${h} $t/sun2.png
  convert $t/sky.png $t/sea.png -append +repage $t/sun.png -composite $t/sun2.png -composite $t/shore.png -composite $t/scene.png
  local cw=$((h*26/100))
  card $t/c1.png $cw A '♠' '#1f2430'
  card $t/c2.png $cw K '♥' '#d62839'
  card $t/c3.png $cw Q '♦' '#d62839'
  card $t/c4.png $cw J '♣' '#1f2430'
  card_back $t/c0.png $cw
  local dx=$(( (85 - x0) * w / 400 )) cx=$((w * x0 / 100))
  lay_cards $t/scene.png $t/cards.png $t/c0.png:$cx,$((h*70/100)),-24 $t/c1.png:$((cx+dx)),$((h*64/100)),-12 \
    $t/c2.png:$((cx+2*dx)),$((h*61/100)),0 $t/c3.png:$((cx+3*dx)),$((h*63/100)),12 $t/c4.png:$((cx+4*dx)),$((h*68/100)),24
  beach_things $t/things.png $w $h $((w*93/100)) $((h*90/100)) $((h*8/100))
  convert -size ${h}x${w} gradient:'#06344080-#06344000' -rotate -90 -crop ${w}x${h}+0+0 +repage $t/shade.png
  convert $t/cards.png $t/things.png -composite $t/shade.png -composite "$out"
}
promo_solitaire() { # out w h
  promo_card "$1" "$2" "$3" art_solitaire '#0b4f5c' TIDEPOOL SOLITAIRE '#ffd166' "Classic Klondike by the sea" '#f47c48'
}

# An app icon: the picture on a rounded square (transparent corners), 512x512 PNG.
icon_frame() { # picture out
  convert "$1" -resize 512x512! \( -size 512x512 xc:none -fill white -draw "roundrectangle 0,0 511,511 96,96" \) \
    -alpha set -compose DstIn -composite -compose Over -depth 8 -strip "$2"
}
icon_jigsaw() { # out
  local t="$WORK/icon_jig"; mkdir -p $t
  convert -size 512x512 radial-gradient:'#ffe8a3-#f4a261' $t/bg.png
  trail_landscape $t/land.png 512 512 21
  awk "$PIECE_AWK"'BEGIN{printf "fill white\npath %c%s%c\n",39,piece(126,126,260,1,1,1,1),39}' | layer $t/mask.png 512 512
  convert $t/land.png $t/mask.png -alpha off -compose CopyOpacity -composite -compose Over $t/piece.png
  convert $t/mask.png -channel A -morphology Dilate Disk:10 +channel -fill white -colorize 100 $t/rim.png
  convert $t/rim.png \( +clone -background '#7a3b12' -shadow 60x10+0+10 \) +swap -background none -layers merge +repage -gravity center -extent 512x512 $t/rims.png
  convert $t/bg.png $t/rims.png -gravity center -composite $t/piece.png -composite $t/icon.png
  icon_frame $t/icon.png "$1"
}
icon_lanterns() { # out
  local t="$WORK/icon_lan"; mkdir -p $t
  convert -size 512x512 gradient:'#10164a-#7a2f78' $t/bg.png
  awk 'BEGIN{srand(12); for(i=0;i<60;i++){x=rand()*512; y=rand()*512; r=(rand()<0.1)?2.5:1.3; printf "fill-opacity %.2f\nfill #ffffff\ncircle %d,%d %d,%d\n",0.3+rand()*0.7,x,y,x+r,y}}' | layer $t/stars.png 512 512
  lanterns $t/lan.png 512 512 "256,250,170,L" $TITLE_FONT
  convert $t/bg.png $t/stars.png -composite $t/lan.png -composite $t/icon.png
  icon_frame $t/icon.png "$1"
}
icon_solitaire() { # out
  local t="$WORK/icon_sol"; mkdir -p $t
  convert -size 512x512 gradient:'#4fd1c5-#137a8a' $t/bg.png
  card_back $t/c0.png 230
  card $t/c1.png 230 A '♠' '#1f2430'
  lay_cards $t/bg.png $t/cards.png $t/c0.png:205,245,-14 $t/c1.png:300,260,10
  beach_things $t/things.png 512 512 400 430 52
  convert $t/cards.png $t/things.png -composite $t/icon.png
  icon_frame $t/icon.png "$1"
}

# A full-screen house ad: the app's art, its icon and name, a headline, a line of
# praise and a call to action.
house_ad() { # out "art_function args" icon_file app_name headline1 headline2 line button_text button_colour outline
  local out=$1 w=1280 h=720 t="$WORK/house"; mkdir -p $t
  local art=($2)
  "${art[0]}" $t/art.png $w $h "${art[@]:1}"
  convert "$3" -resize 132x132 \( +clone -background black -shadow 60x8+0+8 \) +swap -background none -layers merge +repage $t/icon.png
  lettering $t/n1.png $w $h $TITLE_FONT 40 206 64 white "${10}" "$4"
  lettering $t/n2.png $w $h DejaVu-Sans-Bold 24 208 120 '#ffd166' "${10}" "★★★★★"
  lettering $t/n3.png $w $h $TEXT_FONT 26 330 118 '#ffe6a8' "${10}" "Pebble Pine Games"
  lettering $t/h1.png $w $h $TITLE_FONT 84 60 220 white "${10}" "$5"
  lettering $t/h2.png $w $h $TITLE_FONT 84 60 320 '#ffd166' "${10}" "$6"
  lettering $t/l.png $w $h $TEXT_FONT 34 64 452 white "${10}" "$7"
  pill $t/b.png $w $h 64 534 400 96 "$9" white $TITLE_FONT 40 "$8"
  convert $t/art.png $t/icon.png -geometry +52+44 -composite $t/n1.png -composite $t/n2.png -composite $t/n3.png -composite \
    $t/h1.png -composite $t/h2.png -composite $t/l.png -composite $t/b.png -composite -quality 88 "$out"
}
house_lanterns() { # out
  house_ad "$1" "art_lanterns 63" "$CONTENT/promo/com.pebblepine.letterlanterns/icon.png" "Letter Lanterns" \
    "CAN YOU LIGHT" "EVERY LANTERN?" "500 calm word puzzles under the stars" "PLAY FREE NOW" '#e85d75' '#2a0f3d'
}
house_solitaire() { # out
  house_ad "$1" "art_solitaire 66" "$CONTENT/promo/com.pebblepine.tidepoolsolitaire/icon.png" "Tidepool Solitaire" \
    "SOLITAIRE WITH" "A SEA BREEZE" "Classic Klondike · daily deals" "INSTALL FREE" '#f47c48' '#0b4f5c'
}
# A pebble cairn: flat stones stacked, the largest at the bottom.
cairn() { # out w h x base_y size
  awk -v X=$4 -v Y=$5 -v S=$6 'BEGIN{ split("#cfc8b8 #b7af9d #e2dccd #a59d8b #d6cfbf",P," "); y=Y;
    printf "fill #00000050\nellipse %d,%d %d,%d 0,360\n",X+S*0.06,Y+S*0.04,S*1.15,S*0.22;
    for(k=0;k<5;k++){ r=S*(1-k*0.17); ry=r*0.36; y-=ry*(k==0?1:1.65); xo=(k%2?1:-1)*S*0.05;
      printf "fill %s\nellipse %d,%d %d,%d 0,360\n",P[k+1],X+xo,y,r,ry;
      printf "fill #00000022\nellipse %d,%d %d,%d 0,180\n",X+xo,y+ry*0.1,r*0.98,ry*0.9;
      printf "fill #ffffff40\nellipse %d,%d %d,%d 0,360\n",X+xo-r*0.3,y-ry*0.45,r*0.35,ry*0.22 } }' | layer "$1" $2 $3
}
house_studio() { # out
  local out=$1 w=1280 h=720 t="$WORK/studio"; mkdir -p $t
  sky $t/sky.png $w $h '#23476b' '#6f8fb0' '#ffcf91' $((h*55/100))
  convert -size ${w}x${h} xc:none -fill '#fff0c0' -draw "circle 980,420 980,300" -blur 0x50 -fill '#fff7df' -draw "circle 980,420 980,372" $t/sun.png
  awk -v W=$w -v H=$h 'BEGIN{srand(31);
    split("#7fa7a0 #4f7d6c #2c5a48 #173a2e",C," "); split("0.60 0.68 0.78 0.90",B," "); split("0.10 0.13 0.17 0.22",Z," ");
    for(k=1;k<=4;k++){ n=int(W/(H*Z[k]*0.45));
      for(i=0;i<=n;i++){ x=i*W/n+rand()*30-15; y=H*B[k]+rand()*H*0.03; s=H*Z[k]*(0.75+rand()*0.5);
        printf "fill %s\n",C[k]; for(j=0;j<4;j++){ty=y-j*s*0.22; hw=s*(0.30-j*0.06); printf "polygon %d,%d %d,%d %d,%d\n",x-hw,ty,x+hw,ty,x,ty-s*0.38} }
      printf "fill %s\nrectangle 0,%d %d,%d\n",C[k],H*B[k],W,H } }' | layer $t/pines.png $w $h
  cairn $t/cairn.png $w $h 1130 690 70
  convert $t/sky.png $t/sun.png -composite $t/pines.png -composite $t/cairn.png -composite $t/art.png
  local i
  for i in jigsawtrails letterlanterns tidepoolsolitaire; do
    convert "$CONTENT/promo/com.pebblepine.$i/icon.png" -resize 170x170 \( +clone -background black -shadow 60x10+0+10 \) +swap -background none -layers merge +repage $t/i_$i.png
  done
  lettering $t/h1.png $w $h $TITLE_FONT 84 60 110 white '#0f2e24' "MORE COSY"
  lettering $t/h2.png $w $h $TITLE_FONT 84 60 208 '#ffd166' '#0f2e24' "GAMES"
  lettering $t/l.png $w $h $TEXT_FONT 34 64 330 white '#0f2e24' "Puzzles, words and cards from Pebble Pine"
  pill $t/b.png $w $h 64 430 440 96 '#e76f51' white $TITLE_FONT 40 "SEE ALL GAMES"
  convert $t/art.png $t/i_jigsawtrails.png -geometry +690+150 -composite $t/i_letterlanterns.png -geometry +880+120 -composite \
    $t/i_tidepoolsolitaire.png -geometry +1070+150 -composite \
    $t/h1.png -composite $t/h2.png -composite $t/l.png -composite $t/b.png -composite -quality 88 "$out"
}

# ---- Set-up ----

# A picture is written under a hidden temporary name beside its place (the server
# lists no hidden files) and renamed when complete, so a running server never
# offers half a file.
part_of() { echo "$(dirname "$1")/.$(basename "$1").part"; }

wanted() { [ "$FORCE" = 1 ] || [ ! -s "$1" ]; }

# Draws one picture unless it is in place: `function "<format>:<hidden name>" args...`, then
# the rename. The note follows the name in the progress line.
draw_picture() { # target format note function args...
  local target=$1 format=$2 note=$3 draw=$4; shift 4
  if ! wanted "$target"; then echo "[content] have $target"; return; fi
  echo "[content] drawing $target$note"
  "$draw" "$format:$(part_of "$target")" "$@"
  mv -f "$(part_of "$target")" "$target"
}

copy_photos() {
  local folder file package original crop author licence target
  while IFS='|' read -r folder file package original crop author licence; do
    [ -n "$folder" ] || continue
    target="$CONTENT/$folder/$file"
    if ! wanted "$target"; then echo "[content] have $target"; continue; fi
    if [ ! -r "$original" ]; then echo "[content] missing $original (package $package); skipped" >&2; continue; fi
    echo "[content] $target <- $original"
    local args=()
    if [ "$crop" != "-" ]; then args+=(-crop "$crop" +repage); fi
    convert "$original" -auto-orient "${args[@]}" -resize '1920x1080>' -background white -flatten \
      -strip -quality 85 "jpg:$(part_of "$target")"
    mv -f "$(part_of "$target")" "$target"
  done <<< "$PHOTOS"
}

draw_scenes() {
  local folder file scene what
  while IFS='|' read -r folder file scene what; do
    [ -n "$folder" ] || continue
    draw_picture "$CONTENT/$folder/$file" jpg ": $what" "$scene"
  done <<< "$DRAWN"
}

# Both pictures of each promotion, then the house ads (which show the icons).
draw_promos() {
  local package art icon what folder
  while IFS='|' read -r package art icon what; do
    [ -n "$package" ] || continue
    folder="$CONTENT/promo/$package"
    mkdir -p "$folder"
    if [ ! -s "$folder/promo.json" ]; then echo "[content] note: $folder/promo.json is missing; the server will skip it" >&2; fi
    draw_picture "$folder/image.jpg" jpg " (1024x500)" "$art" 1024 500
    draw_picture "$folder/icon.png" png " (512x512)" "$icon"
  done <<< "$PROMOS"
}

draw_house_ads() {
  local file scene what
  mkdir -p "$CONTENT/ads"
  while IFS='|' read -r file scene what; do
    [ -n "$file" ] || continue
    draw_picture "$CONTENT/ads/$file" jpg " (1280x720): $what" "$scene"
  done <<< "$HOUSE_ADS"
}

write_credits() {
  local out="$CONTENT/CREDITS.md" folder file package original crop author licence scene what
  {
    echo "# Picture credits"
    echo
    echo "Written by scripts/setup-content.sh. Photographs and paintings come from Debian 12"
    echo "packages, resized to at most 1920x1080 and saved as JPEG (quality 85); those marked"
    echo "cropped show a landscape part of the original. Each package's licence terms are in"
    echo "/usr/share/doc/<package>/copyright; GPL-2 is in /usr/share/common-licenses/GPL-2, and the"
    echo "Creative Commons licences are at https://creativecommons.org/licenses/."
    echo
    echo "| File | Source package | Original | Author | Licence |"
    echo "| --- | --- | --- | --- | --- |"
    while IFS='|' read -r folder file package original crop author licence; do
      [ -n "$folder" ] || continue
      local note=""
      if [ "$crop" != "-" ]; then note=" (cropped)"; fi
      echo "| $folder/$file | $package | $original$note | $author | $licence |"
    done <<< "$PHOTOS"
    echo
    echo "## Drawn at set-up"
    echo
    echo "Illustrations drawn by scripts/setup-content.sh with ImageMagick from shapes and"
    echo "gradients alone; no third-party material. Licence: the same as the game."
    echo
    echo "| File | Shows |"
    echo "| --- | --- |"
    while IFS='|' read -r folder file scene what; do
      [ -n "$folder" ] || continue
      echo "| $folder/$file | $what |"
    done <<< "$DRAWN"
    echo
    echo "## Promotions and house ads, drawn at set-up"
    echo
    echo "Drawn for this game by scripts/setup-content.sh with ImageMagick from shapes and"
    echo "gradients; the games, the studio and their names (Pebble Pine Games) are our own."
    echo "Lettering is set in Roboto (package fonts-roboto-unhinted, Apache-2.0) and DejaVu"
    echo "Sans (fonts-dejavu-core, Bitstream Vera licence). Licence: the same as the game."
    echo
    echo "| File | Shows |"
    echo "| --- | --- |"
    local package art icon
    while IFS='|' read -r package art icon what; do
      [ -n "$package" ] || continue
      echo "| promo/$package/image.jpg, icon.png | $what |"
    done <<< "$PROMOS"
    while IFS='|' read -r file scene what; do
      [ -n "$file" ] || continue
      echo "| ads/$file | $what |"
    done <<< "$HOUSE_ADS"
  } > "$out.part"
  mv -f "$out.part" "$out"
  echo "[content] wrote $out"
}

install_packages
for folder in 1-other 2-nature 3-architecture 4-animals 5-vehicle; do mkdir -p "$CONTENT/$folder"; done
copy_photos
draw_scenes
draw_promos
draw_house_ads
write_credits
for folder in "$CONTENT"/[1-5]-*/; do
  echo "[content] $folder: $(find "$folder" -maxdepth 1 -type f \( -name '*.jpg' -o -name '*.jpeg' -o -name '*.png' \) | wc -l) pictures"
done
echo "[content] $CONTENT/promo/: $(find "$CONTENT/promo" -mindepth 2 -maxdepth 2 -name promo.json | wc -l) promotions"
echo "[content] $CONTENT/ads/: $(find "$CONTENT/ads" -maxdepth 1 -name 'house-*.jpg' | wc -l) house-ad pictures"
