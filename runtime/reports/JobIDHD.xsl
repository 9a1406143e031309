<?xml version="1.0" encoding="UTF-8"?>
<!-- The eDoc Job ID report, one letter page per JobIDpg: its heading
     (mln01-mln07), then each statement's lines in document order, every
     line a placed block container holding one one-line block. The first
     copy of the statement number (dtln7 b) stands out in a fixed-pitch
     face; the second closes the statement. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/JobIDpgs">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="jobid" page-width="8.5in" page-height="11in">
          <fo:region-body margin="0.5in"/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="jobid">
        <xsl:apply-templates select="JobIDpg"/>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <xsl:template match="JobIDpg">
    <fo:flow flow-name="xsl-region-body">
      <xsl:call-template name="line">
        <xsl:with-param name="text" select="'eDoc Job ID Report'"/>
        <xsl:with-param name="top" select="0"/>
        <xsl:with-param name="size" select="14"/>
      </xsl:call-template>
      <xsl:call-template name="line">
        <xsl:with-param name="text" select="concat(/JobIDpgs/report/@list, '   ', /JobIDpgs/report/@date)"/>
        <xsl:with-param name="top" select="0.3"/>
      </xsl:call-template>
      <xsl:for-each select="*">
        <xsl:variable name="first" select="starts-with(name(), 'dtln7') and not(starts-with(name(preceding-sibling::*[1]), 'dtln7'))"/>
        <xsl:call-template name="line">
          <xsl:with-param name="text" select="."/>
          <xsl:with-param name="top" select="0.65 + (position() - 1) * 0.155"/>
          <xsl:with-param name="left" select="0.3 * number(substring(name(), 1, 3) != 'mln' or number(substring(name(), 4, 2)) &gt; 7)"/>
          <xsl:with-param name="family" select="substring('Liberation MonoLiberation Sans', 1 + 15 * number(not($first)), 15)"/>
        </xsl:call-template>
      </xsl:for-each>
    </fo:flow>
  </xsl:template>

  <!-- One line in a block container of its own, `top` and `left` in inches,
       `size` in points; nothing for a blank element. -->
  <xsl:template name="line">
    <xsl:param name="text"/>
    <xsl:param name="top"/>
    <xsl:param name="left" select="0"/>
    <xsl:param name="size" select="9"/>
    <xsl:param name="family" select="'Liberation Sans'"/>
    <xsl:if test="normalize-space($text) != ''">
      <fo:block-container left="{$left}in" top="{$top}in" width="{7.5 - $left}in" height="{$size * 1.3 div 72}in">
        <fo:block font-family="{normalize-space($family)}" font-size="{$size}pt"><xsl:value-of select="normalize-space($text)"/></fo:block>
      </fo:block-container>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
